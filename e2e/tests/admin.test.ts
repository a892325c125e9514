// The automations, team and settings tabs: rules' checks and stored JSON, the team's columns by role
// and its "Факт", and the settings with profile, theme, sync state, resync, rebuild, hotkeys and about.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { backendRow, chooseOption, dialogTitled, id, openTab, seedRows, texts } from '../lib/admin';
import { localRows, queuedCount } from '../lib/app';
import { plain, sidebarEntry, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { orgIdOf, userIdOf } from '../lib/tasks';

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

const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]', { hasText: text }).first().waitFor();

async function seedPipeline(page: Page): Promise<void> {
  const at = '2026-01-01T00:00:00.000Z';
  await seedRows(stack, page, 'Pipeline', [
    { id: id(100), name: 'Основная', isDefault: 1, order: 0, createdAt: at, updatedAt: at },
    // Flagged default too (two devices each made one default): the lower order is the default.
    { id: id(101), name: 'Другая', isDefault: 1, order: 1, createdAt: at, updatedAt: at },
  ]);
  await seedRows(stack, page, 'Stage', [
    { id: id(111), name: 'КП отправлено', order: 1, type: 'OPEN', pipelineId: id(100) },
    { id: id(110), name: 'Новая', order: 0, type: 'OPEN', pipelineId: id(100) },
    { id: id(112), name: 'Чужая стадия', order: 0, type: 'OPEN', pipelineId: id(101) },
  ]);
}

describe('automations', () => {
  it('checks a rule in order and stores its action settings and conditions as JSON', async () => {
    const app = await openTab(stack, 'automations');
    const { page } = app;
    await page.getByText('Автоматизаций пока нет').waitFor();
    await seedPipeline(page);

    await page.getByRole('button', { name: 'Правило' }).click();
    const dialog = dialogTitled(page, 'Новое правило');
    const save = dialog.getByRole('button', { name: 'Сохранить' });
    assert.equal(await save.isDisabled(), true, 'no name, no save');
    await page.locator('#au-name').fill('  Напомнить о КП  ');
    await save.click();
    await toast(page, 'Выберите значение триггера');
    await chooseOption(page, 'Статус', 'Готово', dialog);
    await chooseOption(page, 'Действие', 'Follow-up напоминание', dialog);
    await page.locator('#au-days').fill('3');
    await save.click();
    await toast(page, 'Follow-up доступен только для триггера по сделке');
    await chooseOption(page, 'Триггер', 'Сделка → стадия', dialog);
    await save.click();
    await until('the trigger value was emptied', async () => (await page.locator('[data-sonner-toast]', { hasText: 'Выберите значение триггера' }).count()) >= 1);
    const stageTrigger = dialog.getByRole('combobox', { name: 'Стадия' });
    await stageTrigger.click();
    assert.deepEqual(await texts(page, '[role="option"]'), ['Новая', 'КП отправлено'], 'the default pipeline’s stages in order, not those of another flagged default');
    await page.getByRole('option', { name: 'КП отправлено' }).click();
    await page.locator('#au-days').fill(' ');
    await save.click();
    await toast(page, 'Укажите, через сколько дней напомнить');
    await page.locator('#au-days').fill('3');
    await page.locator('#au-text').fill('  Позвонить клиенту  ');
    await page.locator('#au-bmax').fill('сто');
    await save.click();
    await toast(page, 'Бюджет до: введите число');
    await page.locator('#au-bmax').fill('500');
    await save.click();
    await dialog.waitFor({ state: 'detached' });

    const rows = await until('the rule on the backend', async () => {
      const all = await stack.rows('AutomationRule');
      return all.length === 1 ? all : null;
    });
    const rule = rows[0];
    assert.equal(rule.name, 'Напомнить о КП');
    assert.equal(rule.triggerType, 'DEAL_STAGE_CHANGED');
    assert.equal(rule.triggerValue, id(111));
    assert.equal(rule.actionType, 'CREATE_FOLLOW_UP_REMINDER');
    assert.equal(rule.actionConfig, '{"days":3,"text":"Позвонить клиенту"}');
    assert.equal(rule.conditions, '{"budgetMax":500}');
    assert.equal(rule.actionUserId, null);
    assert.equal(rule.isActive, 1);
    assert.deepEqual(await texts(page, '[data-slot="rule-summary"]'), ['Сделка → стадия: КП отправлено → Follow-up напоминание']);

    // A task rule keeps the priorities in the order they were switched on.
    await page.getByRole('button', { name: 'Правило' }).click();
    const second = dialogTitled(page, 'Новое правило');
    await page.locator('#au-name').fill('Срочное на проверке');
    await chooseOption(page, 'Статус', 'На проверке', second);
    for (const chip of ['Высокий', 'Низкий', 'Срочный', 'Срочный']) await second.getByRole('button', { name: chip }).click();
    await chooseOption(page, 'Получатель', 'Анна Соколова', second);
    await second.getByRole('button', { name: 'Сохранить' }).click();
    await second.waitFor({ state: 'detached' });
    const taskRule = await until('the task rule', async () => (await stack.rows('AutomationRule')).find((row) => row.name === 'Срочное на проверке'));
    assert.equal(taskRule.conditions, '{"priorities":["HIGH","LOW"]}');
    assert.equal(taskRule.actionConfig, null);
    assert.equal(taskRule.actionUserId, await userIdOf(page));

    // Switching off, then editing: the form comes back from the stored JSON.
    const row = page.locator('[data-slot="rule-row"]', { hasText: 'Напомнить о КП' });
    await row.getByRole('button', { name: 'Выключить' }).click();
    await row.getByText('выкл').waitFor();
    await backendRow(stack, 'AutomationRule', rule.id as string, (r) => r.isActive === 0);
    await row.getByRole('button', { name: 'Редактировать' }).click();
    const edit = dialogTitled(page, 'Правило');
    await until('the form filled', async () => (await page.locator('#au-text').inputValue()) === 'Позвонить клиенту');
    assert.equal(await page.locator('#au-days').inputValue(), '3');
    assert.equal(await page.locator('#au-bmax').inputValue(), '500');
    assert.equal(await page.locator('#au-bmin').inputValue(), '');
    assert.equal(await edit.getByRole('checkbox').isChecked(), false);
    await page.locator('#au-bmax').fill('');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await edit.waitFor({ state: 'detached' });
    await backendRow(stack, 'AutomationRule', rule.id as string, (r) => r.conditions === null && r.isActive === 0);

    await row.getByRole('button', { name: 'Удалить' }).click();
    await dialogTitled(page, 'Удалить правило?').getByRole('button', { name: 'Удалить' }).click();
    await until('the rule deleted', async () => (await stack.rows('AutomationRule')).length === 1);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('team', () => {
  const headers = (page: Page) => texts(page, 'main [data-screen="team"] th');

  it('shows the money columns to managers, edit buttons to administrators, and "Факт" in roubles', async () => {
    const app = await openTab(stack, 'team');
    const { page } = app;
    await page.locator('[data-slot="team-row"]').first().waitFor();
    assert.deepEqual(await headers(page), ['Сотрудник', 'Роль', 'Ставка / час', 'План месяца', 'Факт', '']);
    const me = await userIdOf(page);
    const thisMonth = await page.evaluate(() => {
      const d = new Date();
      return { start: new Date(d.getFullYear(), d.getMonth(), 1).toISOString(), before: new Date(d.getFullYear(), d.getMonth(), 1, 0, 0, 0, -1).toISOString() };
    });
    const deal = (n: number, budget: number, budgetCurrency: string | null, wonAt: string | null) => ({
      id: id(n), title: `Сделка ${n}`, budget, budgetCurrency, wonAt, closedAt: wonAt, ownerId: me,
      createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z',
    });
    await seedRows(stack, page, 'Deal', [
      deal(1, 100_000, 'RUB', thisMonth.start),
      deal(2, 50_000, null, thisMonth.start),
      deal(3, 9_000, 'USD', thisMonth.start),
      deal(4, 7_000, 'RUB', thisMonth.before),
      deal(5, 3_000, 'RUB', null),
    ]);

    const mine = page.locator('[data-slot="team-row"]', { hasText: '— это вы' });
    await mine.getByRole('button', { name: 'Редактировать' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Роль и доступ меняются в веб-версии — оффлайн-очередь такие поля не принимает.').waitFor();
    await until('the form filled', async () => (await page.locator('#m-rate').inputValue()) !== '0' || (await page.locator('#m-goal').inputValue()) !== '0');
    await page.locator('#m-job').fill('   ');
    await page.locator('#m-rate').fill('abc');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await toast(page, 'Себестоимость часа: введите число');
    await page.locator('#m-rate').fill('2 500');
    await page.locator('#m-goal').fill('100000');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.waitFor({ state: 'detached' });
    await backendRow(stack, 'User', me, (row) => row.jobTitle === null && row.hourlyRate === 2500 && row.monthlyRevenueGoal === 100000);
    await until('the fact', async () => plain(await mine.locator('[data-slot="team-fact"]').textContent()) === '150 000 RUB150%');
    assert.match((await mine.locator('[data-slot="team-fact"] span').getAttribute('class')) ?? '', /text-emerald-500/);
    await app.context.close();

    for (const [role, expected] of [
      ['manager', ['Сотрудник', 'Роль', 'Ставка / час', 'План месяца', 'Факт']],
      ['executor', ['Сотрудник', 'Роль']],
    ] as const) {
      const other = await openTab(stack, 'team', { as: role });
      await other.page.locator('[data-slot="team-row"]').first().waitFor();
      assert.deepEqual(await headers(other.page), expected, role);
      assert.equal(await other.page.getByRole('button', { name: 'Редактировать' }).count(), 0, role);
      other.assertNoPageErrors();
      await other.context.close();
    }
  });
});

describe('settings', () => {
  const info = async (page: Page) =>
    Object.fromEntries(
      await page.locator('main [data-slot="info-row"]').evaluateAll((rows) =>
        rows.map((row) => [row.querySelector('[data-slot="info-label"]')?.textContent ?? '', row.querySelector('[data-slot="info-value"]')?.textContent ?? '']),
      ),
    ) as Record<string, string>;
  const message = (page: Page) => page.locator('[data-slot="sync-message"]');

  it('shows profile, theme, sync state, hotkeys and the version', async () => {
    const app = await openTab(stack, 'settings');
    const { page } = app;
    await until('connected', async () => (await info(page))['Состояние'] === 'Подключено');
    const rows = await info(page);
    assert.equal(rows['Имя'], 'Анна Соколова');
    assert.equal(rows['Email'], 'owner@demo.norvane.test');
    assert.equal(rows['Роль'], 'Владелец');
    assert.equal(rows['Пространство'], await orgIdOf(page));
    assert.equal(rows['Ожидают выгрузки'], 'нет');
    assert.equal(rows['Бэкенд'], new URL(stack.backendUrl).host);
    assert.equal(rows['Приложение'], 'Norvane CRM · десктоп');
    assert.equal(rows['Версия'], '0.5.7');
    assert.equal(rows['Режим'], 'Оффлайн-first на PowerSync');
    const hotkeys = page.locator('main section[aria-label="Горячие клавиши"]');
    await hotkeys.getByText('Каталог').waitFor();
    assert.ok((await hotkeys.locator('kbd').count()) >= 19);

    const light = page.getByRole('button', { name: 'Светлая' });
    const dark = page.getByRole('button', { name: 'Тёмная' });
    assert.deepEqual([await light.getAttribute('data-variant'), await dark.getAttribute('data-variant')], ['outline', 'default']);
    await light.click();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), false);
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.theme')), 'light');
    assert.equal(await light.getAttribute('data-variant'), 'default');
    // Another window of the same profile switching the theme moves the highlight too.
    await page.evaluate(() => {
      localStorage.setItem('norvane.theme', 'dark');
      window.dispatchEvent(new StorageEvent('storage', { key: 'norvane.theme' }));
    });
    await until('the highlight follows', async () => (await dark.getAttribute('data-variant')) === 'default');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('re-creates the connection, and rebuilds the local copy dropping unsent edits', async () => {
    const app = await openTab(stack, 'catalog');
    const { page } = app;
    await seedRows(stack, page, 'ServiceItem', [{ id: id(1), name: 'С сервера', price: 1, createdAt: '2026-01-01T00:00:00.000Z' }]);
    await sidebarEntry(page, 'settings').click();
    await until('connected', async () => (await info(page))['Состояние'] === 'Подключено');

    const streams = ((await stack.control('stats')) as { streamsOpened: number }).streamsOpened;
    await page.getByRole('button', { name: 'Синхронизировать сейчас' }).click();
    await until('the resync', async () => plain(await message(page).textContent().catch(() => '')) === 'Соединение синка пересоздано.');
    assert.ok(((await stack.control('stats')) as { streamsOpened: number }).streamsOpened > streams, 'a new stream');

    // Edits that the backend refuses stay queued; the rebuild drops them after the confirmation.
    await stack.control('fail-writes', { status: 500, count: 1000 });
    await page.evaluate(async () => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      await db.execute(`INSERT INTO "ServiceItem" (id, name, price, createdAt) VALUES (?, 'Только локально', 5, '2026-01-01T00:00:00.000Z')`, [crypto.randomUUID()]);
      await db.execute(`UPDATE "ServiceItem" SET name = 'Правка' WHERE name = 'С сервера'`);
    });
    await until('two queued changes', async () => (await info(page))['Ожидают выгрузки'] === '2 правок');
    assert.equal(await queuedCount(page), 2);

    await page.getByRole('button', { name: 'Пересобрать локальную базу' }).click();
    const confirm = dialogTitled(page, 'Пересобрать локальную базу?');
    await confirm.getByText('Локальная копия будет очищена и заново скачана с сервера. Неотправленные (ожидающие выгрузки) изменения будут потеряны. Продолжить?').waitFor();
    await confirm.getByRole('button', { name: 'Отмена' }).click();
    assert.equal(await queuedCount(page), 2, 'cancelling keeps the edits');
    await page.getByRole('button', { name: 'Пересобрать локальную базу' }).click();
    await dialogTitled(page, 'Пересобрать локальную базу?').getByRole('button', { name: 'Пересобрать' }).click();
    await until('the rebuild', async () => plain(await message(page).textContent().catch(() => '')) === 'Локальная база пересобрана — данные заново скачаны.');
    await stack.control('fail-writes', { status: 500, count: 0 });
    await until('the data downloaded again', async () => {
      const rows = await localRows<{ name: string }>(page, `SELECT name FROM "ServiceItem"`);
      return rows.length === 1 && rows[0].name === 'С сервера';
    });
    assert.equal(await queuedCount(page), 0);
    assert.deepEqual((await stack.rows('ServiceItem')).map((row) => row.name), ['С сервера']);

    // With the sync service cut, a resync reports its failure.
    await stack.control('sync', { cut: true });
    await page.getByRole('button', { name: 'Синхронизировать сейчас' }).click();
    assert.equal(await page.getByRole('button', { name: 'Пересобрать локальную базу' }).isDisabled(), true, 'both buttons wait for the action');
    await until('the failure', async () => plain(await message(page).textContent().catch(() => '')) === 'Не удалось пересоздать соединение.');
    await stack.control('sync', { cut: false });
    app.assertNoPageErrors();
    await app.context.close();
  });
});
