// Dashboard, my day and analytics over seeded rows, with the page's clock at 23:30 local time on
// 10 May 2026 in a zone east and one west of UTC: each card's figures and where it leads.
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Locator, Page } from 'playwright-core';
import { localRows, waitForSynced } from '../lib/app';
import { currentTab, openSignedIn, plain, reloadSignedIn, sidebarEntry, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { orgIdOf, userIdOf, uuid } from '../lib/tasks';
import { DASHBOARD_SQL } from '../../web/data/records/dashboard-sql';
import { TASK_DUE_INDEX } from '../../web/data/database/local-indexes';
import { MY_DAY_SQL } from '../../web/data/records/my-day-sql';
import { OVERDUE_TASKS_SQL } from '../../web/ui/shell/shell-queries';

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

const ZONES = [
  { zone: 'Europe/Moscow', offsetMinutes: 180 },
  { zone: 'America/Bogota', offsetMinutes: -300 },
];

const DAY = 86_400_000;

/** Local wall time of the zone as an instant. */
const localInstant = (offsetMinutes: number, y: number, m: number, d: number, h = 0, min = 0) =>
  new Date(Date.UTC(y, m - 1, d, h, min) - offsetMinutes * 60_000);

type Seeded = { now: Date; staleChangedAt: Date };

async function seed(page: Page, offsetMinutes: number): Promise<Seeded> {
  const organizationId = await orgIdOf(page);
  const me = await userIdOf(page);
  const now = localInstant(offsetMinutes, 2026, 5, 10, 23, 30);
  const at = (ms: number) => new Date(now.getTime() + ms).toISOString();
  const local = (d: number, h = 0, min = 0) => localInstant(offsetMinutes, 2026, 5, d, h, min).toISOString();
  const put = (table: string, rows: Record<string, unknown>[]) => stack.control('rows', { table, rows, organizationId });
  const staleChangedAt = new Date(now.getTime() - 10 * DAY);

  await put('Pipeline', [{ id: uuid(1), name: 'Продажи', isDefault: 1, order: 1 }]);
  await put('Stage', [
    { id: uuid(11), name: 'Новая', order: 1, type: 'OPEN', probability: 0.1, pipelineId: uuid(1) },
    { id: uuid(12), name: 'Переговоры', order: 2, type: 'OPEN', probability: 0.5, pipelineId: uuid(1) },
    { id: uuid(13), name: 'Успех', order: 3, type: 'WON', probability: 1, pipelineId: uuid(1) },
    { id: uuid(14), name: 'Провал', order: 4, type: 'LOST', probability: 0, pipelineId: uuid(1) },
  ]);
  await put('Company', [{ id: uuid(21), name: 'ООО «Сталь»' }]);
  await put('Project', [{ id: uuid(31), name: 'Сайт' }]);
  const deal = (n: number, fields: Record<string, unknown>) => ({ id: uuid(100 + n), pipelineId: uuid(1), createdAt: at(-30 * DAY), updatedAt: at(-2 * 3600_000), ...fields });
  await put('Deal', [
    deal(1, { title: 'Поставка стали', budget: 100_000, budgetCurrency: 'RUB', stageId: uuid(12), stageChangedAt: staleChangedAt.toISOString(), expectedCloseAt: '2026-05-09T00:00:00.000Z', companyId: uuid(21), ownerId: me, updatedAt: at(-3600_000) }),
    deal(2, { title: 'Аудит', budget: 2000, budgetCurrency: 'USD', stageId: uuid(11), stageChangedAt: at(-DAY), expectedCloseAt: '2026-05-10T00:00:00.000Z' }),
    deal(3, { title: 'Тихая сделка', budget: 7000, budgetCurrency: null, stageId: uuid(11), stageChangedAt: at(-DAY), ownerId: me, updatedAt: at(-8 * DAY) }),
    deal(4, { title: 'Лицензии', budget: 50_000, budgetCurrency: 'RUB', stageId: uuid(13), wonAt: at(-2 * DAY), closedAt: at(-2 * DAY), createdAt: at(-12 * DAY), ownerId: me }),
    deal(5, { title: 'Экспорт', budget: 1000, budgetCurrency: 'USD', stageId: uuid(13), wonAt: at(-3 * DAY), closedAt: at(-3 * DAY), createdAt: at(-13 * DAY), ownerId: me }),
    // Won half an hour into the local month: before 1 May in UTC east of it.
    deal(6, { title: 'Первомай', budget: 5000, budgetCurrency: null, stageId: uuid(13), wonAt: local(1, 0, 30), closedAt: local(1, 0, 30), createdAt: localInstant(offsetMinutes, 2026, 4, 21, 0, 30).toISOString(), ownerId: me }),
    deal(7, { title: 'Прошлая осень', budget: 10_000, budgetCurrency: 'RUB', stageId: uuid(13), wonAt: '2025-11-15T12:00:00.000Z', closedAt: '2025-11-15T12:00:00.000Z', createdAt: '2025-11-05T12:00:00.000Z' }),
    deal(8, { title: 'Ремонт', budget: 30_000, budgetCurrency: 'RUB', stageId: uuid(14), closedAt: at(-4 * DAY), lostReason: 'Дорого' }),
    deal(9, { title: 'Склад', budget: 1000, budgetCurrency: 'RUB', stageId: uuid(14), closedAt: at(-5 * DAY), lostReason: ' \u00a0' }),
    deal(10, { title: 'Зимняя', budget: 20_000, budgetCurrency: 'RUB', stageId: uuid(13), wonAt: '2026-02-10T12:00:00.000Z', closedAt: '2026-02-10T12:00:00.000Z', createdAt: '2026-01-31T12:00:00.000Z' }),
  ]);
  const task = (n: number, fields: Record<string, unknown>) => ({ id: uuid(200 + n), status: 'TODO', priority: 'MEDIUM', assigneeIds: JSON.stringify([me]), createdAt: at(-DAY), updatedAt: at(-DAY), ...fields });
  await put('Task', [
    task(1, { title: 'Просроченная', dueDate: local(8), projectId: uuid(31), priority: 'HIGH' }),
    task(2, { title: 'Сегодняшняя', dueDate: local(10) }),
    task(3, { title: 'К полудню', dueDate: local(10, 12) }),
    task(4, { title: 'Завтрашняя', dueDate: local(11) }),
    task(5, { title: 'Готовая', status: 'DONE', dueDate: local(8) }),
    task(6, { title: 'Подзадача', dueDate: local(9), parentId: uuid(201) }),
    task(7, { title: 'Чужая', dueDate: local(9), assigneeIds: JSON.stringify([`${me}x`]) }),
  ]);
  await put('TaskReminder', [
    { id: uuid(301), remindAt: at(2 * DAY), taskId: uuid(202), notified: 0, createdAt: at(-DAY) },
    { id: uuid(302), remindAt: at(-3600_000), taskId: uuid(203), notified: null, createdAt: at(-DAY) },
    { id: uuid(303), remindAt: at(DAY), taskId: uuid(202), notified: 1, createdAt: at(-DAY) },
  ]);
  await put('TimeLog', [
    { id: uuid(401), taskId: uuid(201), durationSeconds: 9000, createdAt: at(-DAY) },
    { id: uuid(402), taskId: null, durationSeconds: 36_000, createdAt: at(-DAY) },
  ]);
  await put('Lead', [
    { id: uuid(501), name: 'Ольга', source: 'WEBSITE', status: 'NEW', createdAt: at(-DAY) },
    { id: uuid(502), name: null, email: 'lead@x.ru', source: 'WEBSITE', status: 'CONVERTED', createdAt: at(-2 * DAY) },
    { id: uuid(503), name: 'Без источника', source: '  ', status: 'QUALIFIED', createdAt: at(-3 * DAY) },
  ]);
  await until('the seeded rows arrived', async () => {
    const [row] = await localRows<{ n: number }>(page, 'SELECT (SELECT COUNT(*) FROM "Deal") + (SELECT COUNT(*) FROM "Lead") + (SELECT COUNT(*) FROM "TimeLog") AS n');
    return row.n === 15;
  });
  await page.clock.install({ time: now });
  return { now, staleChangedAt };
}

async function openTab(page: Page, tab: string): Promise<Locator> {
  // A tab drawn afresh takes the page's clock for its bounds.
  await sidebarEntry(page, tab === 'dashboard' ? 'tasks' : 'dashboard').click();
  await sidebarEntry(page, tab).click();
  const screen = page.locator(`main [data-screen="${tab}"]`);
  await screen.and(page.locator(':not([aria-busy])')).waitFor();
  return screen;
}

const texts = async (locator: Locator) => (await locator.allTextContents()).map((text) => plain(text).trim());

// A screen's reads arrive one by one: poll the whole picture until it matches, and show the last one.
async function settles<T>(what: string, read: () => Promise<T>, expected: T): Promise<void> {
  let last: T | undefined;
  await until(what, async () => isDeepStrictEqual((last = await read()), expected)).catch(() => assert.deepEqual(last, expected, what));
}

for (const { zone, offsetMinutes } of ZONES) {
  describe(`overview screens in ${zone}`, () => {
    it('dashboard: greeting, goal, stat cards, forecast and the lists, each leading to its record', async () => {
      const app = await openSignedIn(stack, { timezoneId: zone });
      const { page } = app;
      const { staleChangedAt } = await seed(page, offsetMinutes);
      const screen = await openTab(page, 'dashboard');

      const tasksCard = screen.locator('[data-card="Задачи"]');
      const stale = screen.locator('[data-card="Зависшие сделки"] li');
      const staleDays = Math.floor((Date.now() - staleChangedAt.getTime()) / DAY);
      const value = async (locator: Locator) => plain(await locator.textContent());
      await settles(
        'the dashboard',
        async () => ({
          heading: await value(screen.locator('h1')),
          today: await value(screen.locator('[data-slot="today"]')),
          role: await value(screen.locator('[data-slot="role"]')),
          revenue: await value(screen.locator('[data-slot="revenue-value"]')),
          goal: await value(screen.locator('[data-slot="goal"]')),
          stats: await texts(screen.locator('[data-slot="dashboard-stat-card"]')),
          forecast: await value(screen.locator('[data-slot="forecast"]')),
          tasks: await texts(tasksCard.locator('[data-task-id]')),
          overdue: await texts(tasksCard.locator('[data-slot="due"][title="Просрочено"]')),
          closing: await screen.locator('[data-card="К закрытию"] [data-slot="close"]').evaluateAll((spans) => spans.map((span) => `${span.textContent} ${span.getAttribute('title')}`)),
          stale: await texts(stale),
          recent: await texts(screen.locator('[data-card="Недавние сделки"] > ul > li')),
          leads: await texts(screen.locator('[data-slot="new-leads"] li')),
        }),
        {
          heading: 'Добрый вечер, Анна Соколова',
          today: 'Воскресенье, 10 Мая',
          role: 'Владелец',
          revenue: '₽55 тыс.',
          goal: 'из ₽3 млн · 2%',
          stats: ['Открытые сделки3₽107 тыс. · $2 тыс.', 'Открытые задачи6незавершённые', 'Новые лиды1в инбоксе', 'Выиграно за месяц₽55 тыс. · $1 тыс.по wonAt'],
          forecast: 'Прогноз воронки₽50,7 тыс. · $200взвешено по вероятности стадий',
          tasks: ['ПросроченнаяСайт2026-05-08', 'Чужая2026-05-09', 'Сегодняшняя2026-05-10', 'К полудню2026-05-10'],
          overdue: ['2026-05-08', '2026-05-09'],
          // The UTC day of 10 May has ended at 23:30 in Bogota, not yet in Moscow.
          closing: ['2026-05-09 Просрочено закрытие', `2026-05-10 ${offsetMinutes > 0 ? 'Ожидаемое закрытие' : 'Просрочено закрытие'}`],
          stale: [`Поставка сталиПереговоры${staleDays} дн`],
          recent: ['Поставка сталиООО «Сталь»', 'Аудит', 'Тихая сделка'],
          leads: ['Ольга'],
        },
      );
      const stat = (label: string) => screen.locator('[data-slot="dashboard-stat-card"]').filter({ hasText: label });
      assert.equal(await stat('Выиграно за месяц').isDisabled(), true);

      await tasksCard.getByRole('button', { name: /Сегодняшняя/ }).click();
      assert.equal(await currentTab(page), 'tasks');
      await openTab(page, 'dashboard');
      await stale.getByRole('button', { name: 'Поставка стали' }).click();
      assert.equal(await currentTab(page), 'deals');
      await openTab(page, 'dashboard');
      await stat('Новые лиды').click();
      assert.equal(await currentTab(page), 'leads');
      app.assertNoPageErrors();
      await app.context.close();
    });

    it('my day: own tasks overdue first, due reminders, idle deals, and complete', async () => {
      const app = await openSignedIn(stack, { timezoneId: zone });
      const { page } = app;
      await seed(page, offsetMinutes);
      const screen = await openTab(page, 'myday');
      const tasks = screen.getByRole('region', { name: 'Задачи на сегодня' });
      const reminders = screen.getByRole('region', { name: 'Напоминания' });
      const deals = screen.getByRole('region', { name: 'Сделки без движения' });
      await settles(
        'my day',
        async () => ({
          count: await tasks.locator('[data-slot="count"]').textContent(),
          tasks: await texts(tasks.locator('li')),
          reminders: await texts(reminders.locator('li')),
          past: await reminders.locator('[data-slot="time"]').evaluateAll((spans) => spans.map((span) => span.classList.contains('text-rose-500'))),
          deals: await texts(deals.locator('li')),
        }),
        {
          count: '4',
          tasks: [
            'ПросроченнаяСайт · Высокийпросрочено 8 мая',
            'ПодзадачаЛичное · Среднийпросрочено 9 мая',
            'СегодняшняяЛичное · Средний10 мая',
            'К полуднюЛичное · Средний10 мая',
          ],
          reminders: ['К полудню10 мая, 22:30', 'Сегодняшняя12 мая, 23:30'],
          past: [true, false],
          deals: ['Тихая сделкаНовая · 7 000 RUB8 дн. назад'],
        },
      );

      await stack.control('writes/clear', {});
      await tasks.locator('li').filter({ hasText: 'Сегодняшняя' }).getByRole('button', { name: 'Отметить выполненной' }).click();
      await until('three tasks left', async () => (await tasks.locator('li').count()) === 3);
      const stored = await until('the completed task uploaded', async () => {
        const row = (await stack.rows('Task')).find((task) => task.id === uuid(202));
        return row?.status === 'DONE' ? row : null;
      });
      assert.ok(typeof stored.completedAt === 'string' && stored.completedAt === stored.updatedAt);
      app.assertNoPageErrors();
      await app.context.close();
    });

    it('analytics: funnel, conversion, reasons, months, sources and time over each period', async () => {
      const app = await openSignedIn(stack, { timezoneId: zone });
      const { page } = app;
      await seed(page, offsetMinutes);
      const screen = await openTab(page, 'analytics');
      const card = (title: string) => screen.locator(`[data-card="${title}"]`);
      const bars = (title: string) => texts(card(title).locator('[data-slot="bar-row"]'));

      await settles(
        'every card over all data',
        async () => ({
          funnel: await bars('Воронка продаж'),
          conversion: await texts(card('Конверсия').locator('[data-slot]')),
          reasons: await bars('Причины проигрыша'),
          months: await bars('Выручка по месяцам'),
          sources: await bars('Лиды по источникам'),
          time: await bars('Время по проектам'),
        }),
        {
          funnel: ['Новая2', 'Переговоры1', 'Успех0', 'Провал0'],
          conversion: ['71%', '', 'Выиграно: 5 · ₽85 тыс. · $1 тыс.', 'Проиграно: 2', 'Средний цикл сделки: 10 дн'],
          reasons: ['Дорого1', '— не указана —1'],
          // The win half an hour into May stays in the local month.
          months: ['май 26 г.₽55 тыс. · $1 тыс.', 'февр. 26 г.₽20 тыс.', 'нояб. 25 г.₽10 тыс.'],
          sources: ['Сайт2 · 50%', '— не указан —1 · 0%'],
          time: ['— без проекта —10 ч', 'Сайт2.5 ч'],
        },
      );

      // Each period's reads arrive one by one: wait for the whole picture.
      const conversion = async () => [
        await card('Конверсия').locator('[data-slot="win-rate"]').textContent(),
        plain(await card('Конверсия').locator('[data-slot="won"]').textContent()),
        ...(await bars('Причины проигрыша')),
        ...(await bars('Лиды по источникам')),
      ].join(' | ');
      await screen.getByRole('button', { name: 'Год', exact: true }).click();
      const year = '67% | Выиграно: 4 · ₽75 тыс. · $1 тыс. | Дорого1 | — не указана —1 | Сайт2 · 50% | — не указан —1 · 0%';
      await settles('the year', conversion, year);
      await screen.getByRole('button', { name: 'Месяц', exact: true }).click();
      const month = '60% | Выиграно: 3 · ₽55 тыс. · $1 тыс. | Дорого1 | — не указана —1 | Сайт2 · 50% | — не указан —1 · 0%';
      await settles('the month', conversion, month);
      assert.deepEqual(await bars('Воронка продаж'), ['Новая2', 'Переговоры1', 'Успех0', 'Провал0'], 'the funnel ignores the period');
      app.assertNoPageErrors();
      await app.context.close();
    });
  });
}

describe('the task due index', () => {
  it('serves the sidebar count, the due tasks and my day once downloaded, after a rebuild too, and is added to a database made without it', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const bound = new Date().toISOString();
    const me = await userIdOf(page);
    const queries: [string, unknown[]][] = [
      [OVERDUE_TASKS_SQL, [bound]],
      [DASHBOARD_SQL.dueTasks, [bound]],
      [MY_DAY_SQL.tasks, [me, bound]],
    ];
    const indexed = () =>
      Promise.all(
        queries.map(async ([sql, parameters]) =>
          (await localRows<{ detail: string }>(page, `EXPLAIN QUERY PLAN ${sql}`, parameters)).some((step) => step.detail.includes(`INDEX ${TASK_DUE_INDEX} `)),
        ),
      );
    const session = (action: 'clear' | 'connect' | 'drop index') =>
      page.evaluate(
        async ([action, index]) => {
          const hooks = (window as any).norvaneE2E;
          const db = hooks.getDatabase(hooks.getUser().organizationId);
          if (action === 'clear') await hooks.clearDatabase(db);
          else if (action === 'connect') await hooks.connectDatabase(db);
          else await db.execute(`DROP INDEX ${index}`);
        },
        [action, TASK_DUE_INDEX] as const,
      );

    const allIndexed = async () => (await indexed()).every(Boolean);
    // Made once the first download is complete, and again after a rebuild's.
    await until('the index made after the first download', allIndexed);
    // A rebuild: the rows cleared and downloaded again.
    await session('clear');
    assert.deepEqual(await indexed(), [false, false, false], 'while the rows are downloaded again');
    await session('connect');
    await waitForSynced(page);
    await until('the index made again after the download', allIndexed);
    await session('drop index');
    assert.deepEqual(await indexed(), [false, false, false], 'without the index');
    await reloadSignedIn(page);
    await until('the index made at the next open', allIndexed);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
