// The header: command palette with search and recents, the notifications bell and the sync badge.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { startStack, type Stack } from '../lib/stack';
import { currentTab, openSignedIn, until, waitForShell } from '../lib/shell';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await stack.control('reset', { seed: 'demo' });
});

const EXECUTOR = { email: 'executor@demo.norvane.test', password: 'demo1234' };

const palette = (page: Page) => page.getByRole('dialog', { name: 'Командная палитра' });
const options = (page: Page) => palette(page).getByRole('option');
const openTarget = async (page: Page) => {
  const screen = page.locator('main [data-screen]');
  return { id: await screen.getAttribute('data-open-id'), n: await screen.getAttribute('data-open-n') };
};

async function openPalette(page: Page, query = ''): Promise<void> {
  await page.keyboard.press('Control+k');
  await palette(page).waitFor();
  if (query) await palette(page).getByRole('textbox').fill(query);
}

// A record's dialog opens once its row is read; the next palette waits for it and closes it.
async function closeRecordDialog(page: Page, name: string): Promise<void> {
  const dialog = page.getByRole('dialog', { name });
  await dialog.waitFor();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
}

async function optionTexts(page: Page): Promise<string[]> {
  return (await options(page).allTextContents()).map((text) => text.trim());
}

describe('command palette', () => {
  it('finds records in any letter case, opens them and offers them as recents', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const [lead] = await localRows<{ id: string }>(page, `SELECT id FROM "Lead" WHERE name = 'Кирилл Андреев'`);

    await openPalette(page, ' а ');
    assert.equal((await optionTexts(page)).some((t) => t.endsWith('Лиды')), false, 'one character searches no records');

    await palette(page).getByRole('textbox').fill('андреев');
    await options(page).filter({ hasText: 'Кирилл Андреев' }).waitFor();
    assert.equal((await optionTexts(page))[0], 'Кирилл Андреевandreev@firm.exampleЛиды');
    await page.keyboard.press('Enter');
    await palette(page).waitFor({ state: 'detached' });
    assert.equal(await currentTab(page), 'leads');
    assert.deepEqual(await openTarget(page), { id: lead.id, n: '1' });
    await closeRecordDialog(page, 'Редактировать лид');

    // The same record again opens it again: the request counter differs.
    await openPalette(page);
    assert.equal((await optionTexts(page))[0], 'Кирилл АндреевНедавнее');
    await page.keyboard.press('Enter');
    await until('the second request', async () => (await openTarget(page)).n === '2');
    await closeRecordDialog(page, 'Редактировать лид');

    await openPalette(page, '111-22');
    await options(page).filter({ hasText: 'Кирилл Андреев' }).waitFor();
    await palette(page).getByRole('textbox').fill('zzzz-nothing');
    await palette(page).getByText('Ничего не найдено.').waitFor();
    await page.keyboard.press('Enter');
    assert.equal(await palette(page).count(), 1, 'Enter on an empty list does nothing');
    await page.keyboard.press('Escape');

    const recents = await page.evaluate(() => {
      const org = (window as any).norvaneE2E.getUser().organizationId;
      return JSON.parse(localStorage.getItem(`norvane.recents.${org}`) ?? '[]');
    });
    assert.deepEqual(recents, [{ type: 'leads', id: lead.id, label: 'Кирилл Андреев' }]);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('keeps eight recents per organisation and moves the highlight with the arrows', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const org = await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    const tasks = await localRows<{ id: string; title: string }>(page, 'SELECT id, title FROM "Task" WHERE parentId IS NULL ORDER BY title LIMIT 9');
    const stored = tasks.slice(1).map((t) => ({ type: 'tasks', id: t.id, label: t.title }));
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [`norvane.recents.${org}`, JSON.stringify(stored)]);

    await openPalette(page, tasks[0].title);
    await options(page).filter({ hasText: tasks[0].title }).first().waitFor();
    const found = (await optionTexts(page)).findIndex((t) => t.startsWith(tasks[0].title));
    for (let i = 0; i < found; i += 1) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await until('the task tab', async () => (await currentTab(page)) === 'tasks');

    await openPalette(page);
    const shown = (await optionTexts(page)).filter((t) => t.endsWith('Недавнее'));
    assert.deepEqual(
      shown,
      [tasks[0], ...tasks.slice(1, 8)].map((t) => `${t.title}Недавнее`),
      'the new one first, the oldest dropped',
    );
    // Arrow up on the first entry stays there; Enter opens the highlighted recent.
    await page.keyboard.press('ArrowUp');
    assert.equal(await options(page).first().getAttribute('aria-selected'), 'true');
    await page.keyboard.press('ArrowDown');
    assert.equal(await options(page).nth(1).getAttribute('aria-selected'), 'true');
    await page.keyboard.press('Escape');

    // The second organisation has its own (empty) recents.
    const switcher = page.getByRole('combobox', { name: 'Пространство' });
    await switcher.click();
    await page.getByRole('option', { name: 'Студия «Лист»' }).click();
    await page.getByText('Пространство: Студия «Лист»').waitFor();
    await waitForShell(page);
    await openPalette(page);
    assert.equal((await optionTexts(page)).filter((t) => t.endsWith('Недавнее')).length, 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('offers invoices only to roles that may open them', async () => {
    const invoiceLabel = 'СЧ-2025-002ООО «Ромашка»Счета';
    const owner = await openSignedIn(stack);
    await openPalette(owner.page, 'сч-2025-002');
    await options(owner.page).filter({ hasText: 'СЧ-2025-002' }).waitFor();
    assert.ok((await optionTexts(owner.page)).some((t) => t.startsWith('СЧ-2025-002') && t.endsWith('Счета')), invoiceLabel);
    await owner.context.close();

    const executor = await openSignedIn(stack, { account: EXECUTOR });
    const org = await executor.page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    await executor.page.evaluate(
      ([key, value]) => localStorage.setItem(key, value),
      [`norvane.recents.${org}`, JSON.stringify([{ type: 'invoices', id: 'x', label: 'СЧ-старый' }, { type: 'reports', id: 'y', label: 'Чужое' }])],
    );
    await openPalette(executor.page);
    assert.equal((await optionTexts(executor.page)).filter((t) => t.endsWith('Недавнее')).length, 0);
    await executor.page.getByRole('dialog').getByRole('textbox').fill('сч-2025');
    await palette(executor.page).getByText('Ничего не найдено.').waitFor();
    await executor.page.waitForTimeout(500);
    assert.equal(await options(executor.page).count(), 0);
    executor.assertNoPageErrors();
    await executor.context.close();
  });
});

describe('notifications bell', () => {
  it('shows the unread count, opens a link, unfolds a body and marks read', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const bell = page.getByRole('button', { name: 'Уведомления' });
    const bubble = bell.locator('[data-slot="bell-count"]');
    await until('three unread', async () => (await bubble.textContent().catch(() => null)) === '3');

    await bell.click();
    const panel = page.getByRole('dialog', { name: 'Уведомления' });
    const rows = panel.locator('[data-slot="notification"]');
    await rows.first().waitFor();
    assert.equal(await rows.count(), 4);

    // A read notification with a body and no link only unfolds and folds.
    const welcome = rows.filter({ hasText: 'Добро пожаловать в Norvane CRM' });
    await welcome.click();
    await welcome.getByText('Демонстрационные данные можно менять как угодно.').waitFor();
    await welcome.click();
    await welcome.getByText('Демонстрационные данные можно менять как угодно.').waitFor({ state: 'detached' });
    assert.equal(await bubble.textContent(), '3');

    const [task] = await localRows<{ id: string }>(page, `SELECT id FROM "Task" WHERE title = 'Настроить воронку продаж'`);
    await rows.filter({ hasText: 'Вам назначена задача' }).click();
    await panel.waitFor({ state: 'detached' });
    assert.equal(await currentTab(page), 'tasks');
    assert.equal(await page.locator('main [data-screen]').getAttribute('data-open-id'), task.id);
    assert.equal(await bubble.textContent(), '2');
    const unread = () => page.evaluate(async () => (await (window as any).norvaneE2E.BackendApi.fetchNotifications()).unread as number);
    await until('the backend marked one read', async () => (await unread()) === 2);

    await bell.click();
    await panel.getByRole('button', { name: 'Прочитать все' }).click();
    assert.equal(await bubble.count(), 0);
    assert.equal(await panel.getByRole('button', { name: 'Прочитать все' }).count(), 0);
    await until('the backend marked all read', async () => (await unread()) === 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('shows 9+ for ten unread and keeps the list when a poll fails', async () => {
    const app = await openSignedIn(stack, { clock: true });
    const { page } = app;
    const items = Array.from({ length: 10 }, (_, i) => ({
      id: `n${i}`,
      title: `Уведомление ${i + 1}`,
      link: '/invoices/5',
      body: i === 0 ? 'Счёт ждёт оплаты' : undefined,
      isRead: false,
      createdAt: i === 1 ? 'вчера' : new Date(Date.now() - 61 * 60_000).toISOString(),
    }));
    let answer: 'ten' | 'fail' = 'ten';
    await page.route('**/api/desktop/notifications', (route) =>
      route.request().method() !== 'GET'
        ? route.fulfill({ status: 200, body: '{}' })
        : answer === 'ten'
          ? route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ items, unread: 10 }) })
          : route.fulfill({ status: 500, body: 'down' }),
    );
    await page.clock.fastForward(61_000);
    const bell = page.getByRole('button', { name: 'Уведомления' });
    const bubble = bell.locator('[data-slot="bell-count"]');
    await until('9+', async () => (await bubble.textContent().catch(() => null)) === '9+');

    answer = 'fail';
    await page.clock.fastForward(61_000);
    await page.waitForTimeout(500);
    assert.equal(await bubble.textContent(), '9+', 'a failed poll keeps the count');
    await bell.click();
    const rows = page.getByRole('dialog', { name: 'Уведомления' }).locator('[data-slot="notification"]');
    assert.equal(await rows.count(), 10, 'and the list');
    assert.match((await rows.nth(0).textContent()) ?? '', /1 ч назад/);
    assert.match((await rows.nth(1).textContent()) ?? '', /—/);

    // A link to invoices leads nowhere; the body unfolds instead.
    await rows.nth(0).click();
    await rows.nth(0).getByText('Счёт ждёт оплаты').waitFor();
    assert.equal(await currentTab(page), 'dashboard');
    assert.equal(await bubble.textContent(), '9');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('sync badge', () => {
  it('shows synchronised, uploading with the queue size, and offline', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const badge = page.locator('[data-slot="sync-status"]');
    await until('synchronised', async () => (await badge.textContent()) === 'Синхронизировано');

    await stack.control('fail-writes', { status: 500, count: 1000 });
    await page.keyboard.press('n');
    await page.getByRole('dialog').getByRole('textbox').first().fill('Задача в очереди');
    await page.keyboard.press('Enter');
    await until('one queued edit', async () => (await badge.textContent()) === 'Выгрузка · 1');
    assert.equal(await badge.getAttribute('title'), '1 правок ожидают выгрузки');

    await stack.control('fail-writes', { status: 500, count: 0 });
    await until('uploaded', async () => (await badge.textContent()) === 'Синхронизировано', 40_000);

    await stack.control('backend', { down: true });
    await stack.control('sync', { cut: true });
    await until('offline', async () => (await badge.textContent()) === 'Оффлайн', 40_000);
    assert.equal(await badge.getAttribute('title'), 'Нет сети — изменения сохраняются локально');
    await stack.control('backend', { down: false });
    await stack.control('sync', { cut: false });
    await until('back online', async () => (await badge.textContent()) === 'Синхронизировано', 40_000);
    await app.context.close();
  });
});
