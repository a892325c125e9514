// The companies and contacts tabs: adding and editing, the company panel with its contacts, deals and
// projects, search, CSV exchange, and records opened from the command palette.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { FIRST_STAGE_ID, PIPELINE_ID, dialogTitled, downloadText, goToTab, openTab, recordUuid, seedDefaultPipeline, seedRows } from '../lib/records';
import { currentTab, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { orgIdOf } from '../lib/tasks';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await stack.control('reset', { seed: 'empty' });
});

const companyId = (n: number) => recordUuid(3, n);
const contactId = (n: number) => recordUuid(2, n);
const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]', { hasText: text });
const companyRow = (page: Page, name: string) =>
  page.locator('[data-slot="company-row"]').filter({ has: page.locator('[data-slot="company-name"]', { hasText: name }) });
const contactRow = (page: Page, name: string) =>
  page.locator('[data-slot="contact-row"]').filter({ has: page.locator('[data-slot="contact-name"]', { hasText: name }) });
const names = async (page: Page, slot: string) => (await page.locator(`[data-slot="${slot}"]`).allTextContents()).map((t) => t.trim());

async function importFile(page: Page, title: string, name: string, text: string): Promise<void> {
  const dialog = dialogTitled(page, title);
  await dialog.locator('input[type="file"]').setInputFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });
  await dialog.getByRole('button', { name: 'Импортировать' }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('companies', () => {
  it('adds a company, links websites, searches by industry and keeps typed edits when the row arrives again', async () => {
    const app = await openTab(stack, 'companies');
    const { page } = app;
    await seedRows(stack, page, 'Company', [
      { id: companyId(1), name: 'Ромашка', industry: 'Строительство', website: 'romashka.example' },
      { id: companyId(2), name: 'Вектор', industry: 'IT', website: 'HTTPS://vector.example' },
    ]);
    await page.getByLabel('Новая компания…').fill('  Альфа ');
    await page.getByLabel('Новая компания…').press('Enter');
    await toast(page, 'Компания добавлена').waitFor();
    await until('the company at the backend', async () => (await stack.rows('Company')).some((row) => row.name === 'Альфа'));
    assert.equal(await page.getByLabel('Новая компания…').inputValue(), '');
    assert.deepEqual(await names(page, 'company-name'), ['Альфа', 'Вектор', 'Ромашка']);

    const links = await page.locator('[data-slot="company-row"] a').evaluateAll((as) => as.map((a) => [a.getAttribute('href'), a.getAttribute('rel'), a.textContent]));
    assert.deepEqual(links, [
      ['HTTPS://vector.example', 'noreferrer', 'HTTPS://vector.example'],
      ['https://romashka.example', 'noreferrer', 'romashka.example'],
    ]);

    await page.getByLabel('Поиск компаний…').fill('строит');
    await until('the search', async () => (await names(page, 'company-name')).join() === 'Ромашка');
    await page.getByLabel('Поиск компаний…').fill('');

    await companyRow(page, 'Вектор').getByRole('button', { name: 'Редактировать' }).click();
    const dialog = dialogTitled(page, 'Редактировать компанию');
    await until('the form filled', async () => (await dialog.getByLabel('Название').inputValue()) === 'Вектор');
    await dialog.getByLabel('Отрасль').fill('Разработка');
    await seedRows(stack, page, 'Company', [{ id: companyId(2), name: 'Вектор (с другого устройства)', industry: 'IT', website: 'HTTPS://vector.example' }]);
    await until('the synced name arrived', async () => (await names(page, 'company-name')).includes('Вектор (с другого устройства)'));
    assert.equal(await dialog.getByLabel('Отрасль').inputValue(), 'Разработка', 'the typed text stays');
    assert.equal(await dialog.getByLabel('Название').inputValue(), 'Вектор');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await toast(page, 'Компания обновлена').waitFor();
    await until('the edit at the backend', async () => (await stack.rows('Company')).find((row) => row.id === companyId(2))?.industry === 'Разработка');
    // Only the changed field went up: the name set on the other device stays.
    assert.equal((await stack.rows('Company')).find((row) => row.id === companyId(2))?.name, 'Вектор (с другого устройства)');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('shows the company panel with contacts, deals and projects, adds, imports and deletes its contacts', async () => {
    const app = await openTab(stack, 'companies');
    const { page } = app;
    const orgId = await orgIdOf(page);
    await seedDefaultPipeline(stack, page);
    await seedRows(stack, page, 'Company', [{ id: companyId(1), name: 'Ромашка' }]);
    await seedRows(stack, page, 'Contact', [{ id: contactId(1), firstName: 'Иван', lastName: 'Петров', position: 'Директор', email: 'ivan@romashka.example', companyId: companyId(1) }]);
    await seedRows(stack, page, 'Deal', [
      { id: recordUuid(4, 1), title: 'Поставка', budget: 150000, budgetCurrency: 'RUB', pipelineId: PIPELINE_ID, stageId: FIRST_STAGE_ID, companyId: companyId(1), updatedAt: '2026-01-02T00:00:00.000Z' },
      { id: recordUuid(4, 2), title: 'Сервис', budget: 1000, budgetCurrency: 'USD', closedAt: '2026-01-01T00:00:00.000Z', companyId: companyId(1), updatedAt: '2026-01-01T00:00:00.000Z' },
    ]);
    await seedRows(stack, page, 'Project', [{ id: recordUuid(5, 1), name: 'Внедрение', status: 'ON_HOLD', progress: 40, companyId: companyId(1) }]);

    await companyRow(page, 'Ромашка').getByRole('button', { name: 'Ромашка' }).click();
    const panel = page.locator('[data-slot="company-detail-panel"]');
    await panel.getByText('Сделки (2)').waitFor();
    const plain = (texts: string[]) => texts.map((t) => t.replace(/\u00a0/g, ' ').trim());
    assert.deepEqual(plain(await panel.locator('[data-slot="company-contact"]').allTextContents()), ['Иван Петров· Директорivan@romashka.example']);
    assert.deepEqual(plain(await panel.locator('[data-slot="linked-deal"]').allTextContents()), ['Поставка150 000 RUBНовая', 'Сервис(закрыта)1 000 USD']);
    assert.deepEqual(plain(await panel.locator('[data-slot="company-project"]').allTextContents()), ['Внедрение40%Пауза']);

    await panel.getByLabel('Имя').fill('Мария Соколова');
    await panel.getByLabel('Email').fill(' maria@romashka.example ');
    await panel.getByLabel('Email').press('Enter');
    await toast(page, 'Контакт добавлен').waitFor();
    const added = await until('the quick-added contact', async () => (await stack.rows('Contact')).find((row) => row.firstName === 'Мария Соколова'));
    assert.deepEqual([added.lastName, added.email, added.companyId, added.organizationId], [null, 'maria@romashka.example', companyId(1), orgId]);
    assert.equal(await companyRow(page, 'Ромашка').getByText('2 конт.').count(), 1);

    await panel.getByRole('button', { name: 'Импорт' }).click();
    await importFile(page, 'Импорт контактов из CSV', 'contacts.csv', 'Имя,Фамилия,Email,Телефон,Должность\n,Безымянный,,,\n,,only@romashka.example,,Юрист\n');
    const imported = await until('the imported contact', async () => (await stack.rows('Contact')).find((row) => row.email === 'only@romashka.example'));
    assert.deepEqual([imported.firstName, imported.position, imported.companyId], ['—', 'Юрист', companyId(1)]);
    assert.equal((await stack.rows('Contact')).length, 3, 'the row with only a last name is skipped');

    const file = await downloadText(page, () => panel.getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(file.name, 'contacts.csv');
    assert.equal(file.text.split('\n')[0], '\ufeffИмя,Фамилия,Email,Телефон,Должность');
    assert.equal(file.text.split('\n').length, 4);

    await panel.locator('[data-slot="company-contact"]', { hasText: 'Мария Соколова' }).getByRole('button', { name: 'Удалить контакт' }).click();
    await toast(page, 'Контакт удалён').waitFor();
    await until('the contact deleted at the backend', async () => (await stack.rows('Contact')).length === 2);

    await panel.getByRole('button', { name: 'Поставка' }).click();
    await until('the deals tab', async () => (await currentTab(page)) === 'deals');
    await page.locator(`main [data-slot="deal-card"][data-deal-id="${recordUuid(4, 1)}"][data-expanded]`).waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('imports companies from a file and exports the selected ones among those found', async () => {
    const app = await openTab(stack, 'companies');
    const { page } = app;
    await page.getByRole('button', { name: 'Импорт' }).click();
    await importFile(page, 'Импорт компаний из CSV', 'companies.csv', 'Название;Отрасль;Телефон;Сайт;Адрес\n Бета ;Логистика;+7 1;beta.example;Москва\n;Без названия;;;\nГамма;;;;\n');
    await until('both companies uploaded', async () => (await stack.rows('Company')).length === 2);
    const beta = (await stack.rows('Company')).find((row) => row.name === 'Бета');
    assert.deepEqual([beta?.industry, beta?.website, beta?.address, beta?.organizationId !== undefined], ['Логистика', 'beta.example', 'Москва', true]);
    await until('the table', async () => (await names(page, 'company-name')).length === 2);

    await page.getByLabel('Выбрать все').check();
    await page.getByLabel('Поиск компаний…').fill('бета');
    await until('the search', async () => (await names(page, 'company-name')).join() === 'Бета');
    const file = await downloadText(page, () => page.locator('[data-slot="selection-bar"]').getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(file.name, 'companies.csv');
    assert.equal(file.text, '\ufeffНазвание,Отрасль,Телефон,Сайт,Адрес,Контактов\nБета,Логистика,+7 1,beta.example,Москва,0');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('contacts', () => {
  it('finds contacts across fields, creates one in the dialog and exchanges CSV without company links', async () => {
    const app = await openTab(stack, 'contacts');
    const { page } = app;
    await seedRows(stack, page, 'Company', [{ id: companyId(1), name: 'Ромашка' }]);
    await seedRows(stack, page, 'Contact', [
      { id: contactId(1), firstName: 'Иван', lastName: 'Петров', companyId: companyId(1) },
      { id: contactId(2), firstName: 'Ольга', email: 'olga@firm.example', position: 'Бухгалтер' },
      { id: contactId(3), firstName: 'Пётр', phone: '+7 916 555', companyId: companyId(1) },
    ]);
    const search = page.getByLabel('Поиск по имени, email, компании…');
    for (const [query, expected] of [
      ['иван петров', ['Иван Петров']],
      ['РОМАШКА', ['Иван Петров', 'Пётр']],
      ['бухгалтер', ['Ольга']],
      ['916 555', ['Пётр']],
    ] as const) {
      await search.fill(query);
      await until(`the search for ${query}`, async () => (await names(page, 'contact-name')).join() === expected.join());
    }
    await search.fill('');

    const mail = contactRow(page, 'Ольга').locator('a');
    assert.equal(await mail.getAttribute('href'), 'mailto:olga@firm.example');
    await contactRow(page, 'Пётр').getByRole('button', { name: 'Ромашка' }).click();
    await until('the companies tab', async () => (await currentTab(page)) === 'companies');
    await page.locator('[data-slot="company-detail-panel"]').waitFor();
    await goToTab(page, 'contacts');

    await page.getByRole('button', { name: 'Новый контакт' }).click();
    const dialog = dialogTitled(page, 'Новый контакт');
    await dialog.getByLabel('Имя').fill(' Анна ');
    await dialog.getByLabel('Фамилия').fill('Смирнова');
    await dialog.getByRole('combobox', { name: 'Компания' }).click();
    await page.getByRole('option', { name: 'Ромашка', exact: true }).click();
    await dialog.getByRole('button', { name: 'Создать' }).click();
    await toast(page, 'Контакт создан').waitFor();
    const anna = await until('the contact at the backend', async () => (await stack.rows('Contact')).find((row) => row.firstName === 'Анна'));
    assert.deepEqual([anna.lastName, anna.companyId], ['Смирнова', companyId(1)]);

    await search.fill('ромашка');
    await until('the search', async () => (await names(page, 'contact-name')).length === 3);
    const file = await downloadText(page, () => page.getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(file.text, '\ufeffИмя,Фамилия,Email,Телефон,Должность,Компания\nАнна,Смирнова,,,,Ромашка\nИван,Петров,,,,Ромашка\nПётр,,,+7 916 555,,Ромашка');

    await page.getByRole('button', { name: 'Импорт' }).click();
    await importFile(page, 'Импорт контактов из CSV', 'contacts.csv', file.text);
    await until('three copies uploaded', async () => (await stack.rows('Contact')).length === 7);
    const copies = (await stack.rows('Contact')).filter((row) => ![contactId(1), contactId(2), contactId(3), anna.id].includes(row.id));
    assert.deepEqual(copies.map((row) => row.companyId), [null, null, null], 'copies carry no company');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

// "Имя;Фамилия\nИван;Петров" in Windows-1251.
const CP1251_CONTACTS = Buffer.from([
  0xc8, 0xec, 0xff, 0x3b, 0xd4, 0xe0, 0xec, 0xe8, 0xeb, 0xe8, 0xff, 0x0a, 0xc8, 0xe2, 0xe0, 0xed, 0x3b, 0xcf, 0xe5, 0xf2, 0xf0, 0xee, 0xe2,
]);
const REFUSED_ENCODING = 'Файл не в кодировке UTF-8: сохраните его как CSV UTF-8 и выберите снова';

/**
 * What the page did from the file input's change until the error toast with `message` showed: the
 * size of each file or part of one whose contents it read, and the field selects it drew.
 */
async function beforeRefusal(page: Page, message: string, choose: () => Promise<void>): Promise<{ reads: number[]; selects: number }> {
  const seen = page.evaluate(
    (text) =>
      new Promise<{ reads: number[]; selects: number }>((resolve) => {
        const reads: number[] = [];
        let selects = 0;
        let changed = false;
        const restore: (() => void)[] = [];
        const watch = (prototype: any, methods: string[], blobOf: (self: any, args: any[]) => Blob) => {
          for (const method of methods) {
            const original = prototype[method];
            if (typeof original !== 'function') continue;
            prototype[method] = function (this: unknown, ...args: unknown[]) {
              if (changed) reads.push(blobOf(this, args).size);
              return original.apply(this, args);
            };
            restore.push(() => (prototype[method] = original));
          }
        };
        watch(Blob.prototype, ['arrayBuffer', 'bytes', 'text', 'stream'], (self) => self);
        watch(FileReader.prototype, ['readAsArrayBuffer', 'readAsBinaryString', 'readAsDataURL', 'readAsText'], (_self, args) => args[0]);
        document.addEventListener('change', () => (changed = true), { capture: true, once: true });
        const observer = new MutationObserver((records) => {
          for (const record of changed ? records : []) {
            for (const node of record.addedNodes) {
              if (!(node instanceof Element)) continue;
              selects += (node.matches('[role="combobox"]') ? 1 : 0) + node.querySelectorAll('[role="combobox"]').length;
            }
          }
          const shown = [...document.querySelectorAll('[data-sonner-toast]')].some((toast) => toast.textContent?.includes(text));
          if (shown && changed) {
            observer.disconnect();
            for (const undo of restore) undo();
            resolve({ reads, selects });
          }
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      }),
    message,
  );
  await choose();
  return seen;
}

/**
 * Turns that a message loop of the page took from the last decoding of the chosen file's bytes,
 * after which the parse starts at once, until `text` showed. Parsed in one go, the table shows
 * about one turn after the decoding; parsed in slices, the loop takes a turn between every two.
 */
async function turnsWhileParsing(page: Page, text: string, choose: () => Promise<void>): Promise<number> {
  const measured = page.evaluate(
    (text) =>
      new Promise<number>((resolve) => {
        let changed = false;
        let turns = 0;
        let decodedAt = Number.NaN;
        let shownAt = Number.NaN;
        const decode = TextDecoder.prototype.decode;
        TextDecoder.prototype.decode = function (this: TextDecoder, ...args: Parameters<TextDecoder['decode']>) {
          if (changed) decodedAt = turns;
          return decode.apply(this, args);
        };
        const loop = new MessageChannel();
        loop.port1.onmessage = () => {
          if (changed) turns += 1;
          if (Number.isNaN(shownAt)) {
            loop.port2.postMessage(null);
            return;
          }
          loop.port1.close();
          TextDecoder.prototype.decode = decode;
          resolve(shownAt - decodedAt);
        };
        document.addEventListener('change', () => (changed = true), { capture: true, once: true });
        const observer = new MutationObserver(() => {
          if (!changed || !(document.body.textContent ?? '').includes(text)) return;
          observer.disconnect();
          shownAt = turns;
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        loop.port2.postMessage(null);
      }),
    text,
  );
  await choose();
  return measured;
}

describe('CSV files from elsewhere', () => {
  it('refuses oversized, wide and wrongly encoded files at once, reads UTF-16, and 50,000 rows without holding the window', async (t) => {
    const app = await openTab(stack, 'contacts');
    const { page } = app;
    await page.evaluate('window.__name = (f) => f');
    await page.getByRole('button', { name: 'Импорт' }).click();
    const dialog = dialogTitled(page, 'Импорт контактов из CSV');
    const input = dialog.locator('input[type="file"]');
    const choose = (name: string, buffer: Buffer) => input.setInputFiles({ name, mimeType: 'text/csv', buffer });

    // The header's 20,000 cells are past the bound of any row's cells (1,000) too: the header's own
    // refusal shows that the reading stopped within the header, before that bound.
    const wide = Buffer.from(`${Array.from({ length: 20_000 }, (_, i) => `Поле ${i}`).join(',')}\nИван\n`);
    const wideRefused = await beforeRefusal(page, 'В заголовке больше 200 колонок: оставьте в файле только нужные', () => choose('wide.csv', wide));
    assert.equal(wideRefused.selects, 0, 'refused before any select was drawn');
    assert.equal(await dialog.getByRole('combobox').count(), 0, 'no select was built');

    const folder = await mkdtemp(join(tmpdir(), 'norvane-csv-'));
    try {
      // Playwright hands buffers over 50 MB only as files on disk.
      const big = join(folder, 'big.csv');
      await writeFile(big, Buffer.alloc(50 * 1024 * 1024 + 1, 'a'));
      const bigRefused = await beforeRefusal(page, 'Файл больше 50 МБ: разделите его на части', () => input.setInputFiles(big));
      assert.deepEqual(bigRefused, { reads: [], selects: 0 }, 'refused before any of the file was read');
    } finally {
      await rm(folder, { recursive: true, force: true });
    }

    await choose('cp1251.csv', CP1251_CONTACTS);
    await toast(page, REFUSED_ENCODING).waitFor();
    assert.equal(await dialog.getByText('Соответствие колонок').count(), 0);

    const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('Имя;Фамилия\nИван;Петров\n', 'utf16le')]);
    await choose('utf16.csv', utf16);
    await dialog.getByText('Файл: utf16.csv · строк: 1').waitFor();
    assert.equal(await dialog.getByRole('combobox', { name: 'Фамилия' }).textContent(), 'Фамилия');

    const rows = Array.from({ length: 50_000 }, (_, i) => `Имя ${i},Фамилия ${i},c${i}@mail.example,+7 900 ${String(i).padStart(7, '0')},Должность "${i}"`);
    const many = Buffer.from(`Имя,Фамилия,Email,Телефон,Должность\n${rows.join('\n')}\n`);
    const turns = await turnsWhileParsing(page, 'Файл: many.csv · строк: 50000', () => choose('many.csv', many));
    await dialog.getByText('Файл: many.csv · строк: 50000').waitFor();
    // The window paints and answers between the parse's slices, however busy the machine; the
    // time they take belongs to the CSV benchmark.
    t.diagnostic(`${turns} turns of the page's message loop while the file was parsed`);
    assert.ok(turns >= 4, `the page got ${turns} turns while the file was parsed`);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('exports would-be formulas as text and imports them back as they were', async () => {
    const app = await openTab(stack, 'contacts');
    const { page } = app;
    const formula = '=HYPERLINK("http://evil.example";"Жми")';
    await seedRows(stack, page, 'Contact', [{ id: contactId(1), firstName: formula, lastName: '-12.5', phone: '+7 900 111-22-33', position: '@SUM(A1)' }]);
    await page.locator('[data-slot="contact-row"]').first().waitFor();
    const file = await downloadText(page, () => page.getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(file.text, `\ufeffИмя,Фамилия,Email,Телефон,Должность,Компания\n"'=HYPERLINK(""http://evil.example"";""Жми"")",-12.5,,+7 900 111-22-33,'@SUM(A1),`);

    await page.getByRole('button', { name: 'Импорт' }).click();
    await importFile(page, 'Импорт контактов из CSV', 'contacts.csv', file.text);
    const copy = await until('the copy uploaded', async () => (await stack.rows('Contact')).find((row) => row.id !== contactId(1)));
    assert.deepEqual([copy.firstName, copy.lastName, copy.phone, copy.position], [formula, '-12.5', '+7 900 111-22-33', '@SUM(A1)']);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('open requests from the palette', () => {
  it('opens a lead in its dialog, and expands a company and a contact', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await seedRows(stack, page, 'Lead', [{ id: recordUuid(1, 1), name: 'Кирилл Палитров', status: 'NEW' }]);
    await seedRows(stack, page, 'Company', [{ id: companyId(1), name: 'Палитра' }]);
    await seedRows(stack, page, 'Contact', [{ id: contactId(1), firstName: 'Павел', lastName: 'Палитров' }]);
    const palette = page.getByRole('dialog', { name: 'Командная палитра' });
    const choose = async (query: string, tag: string) => {
      await page.keyboard.press('Control+k');
      await palette.getByRole('textbox').fill(query);
      await palette.getByRole('option').filter({ hasText: tag }).first().click();
      await palette.waitFor({ state: 'detached' });
    };

    await goToTab(page, 'companies');
    await choose('кирилл', 'Лиды');
    assert.equal(await currentTab(page), 'leads');
    const dialog = dialogTitled(page, 'Редактировать лид');
    await until('the lead in its dialog', async () => (await dialog.getByLabel('Имя').inputValue()) === 'Кирилл Палитров');
    await dialog.getByRole('button', { name: 'Отмена' }).click();

    await choose('палитра', 'Компании');
    assert.equal(await currentTab(page), 'companies');
    await companyRow(page, 'Палитра').locator('[aria-expanded="true"]').waitFor();
    await page.locator('[data-slot="company-detail-panel"]').waitFor();

    await choose('павел', 'Контакты');
    assert.equal(await currentTab(page), 'contacts');
    await contactRow(page, 'Павел Палитров').locator('[aria-expanded="true"]').waitFor();
    await page.locator('[data-slot="contact-detail-panel"]').getByText('Нет лидов.').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });
});
