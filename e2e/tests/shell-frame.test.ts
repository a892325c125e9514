// The main window: sign-in, theme, tabs and shortcuts, quick create, sidebar counts, sign-out, workspaces.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { signIn, startStack, type Stack } from '../lib/stack';
import { bootOverlay, currentTab, openPage, openSignedIn, reloadSignedIn, sidebarEntry, until, waitForShell } from '../lib/shell';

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

const press = async (page: Page, ...keys: string[]) => {
  for (const key of keys) await page.keyboard.press(key);
};

const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });

describe('sign-in screen', () => {
  it('shows the text of each failed answer and then signs in', async () => {
    const app = await openPage(stack);
    const { page } = app;
    const alert = page.getByRole('alert');
    const cases: [string, ((route: import('playwright-core').Route) => Promise<void>) | null, string][] = [
      ['wrong password', null, 'Неверная почта или пароль'],
      ['not JSON', (route) => route.fulfill({ status: 500, body: '<html>oops</html>' }), 'Ошибка входа'],
      ['own text', (route) => route.fulfill({ status: 403, contentType: 'application/json', body: '{"ok":false,"error":"Доступ закрыт"}' }), 'Доступ закрыт'],
      ['no connection', (route) => route.abort('connectionrefused'), 'Failed to fetch'],
    ];
    for (const [name, handler, text] of cases) {
      if (handler) await page.route('**/api/desktop/login', handler);
      await signIn(page, DEMO_OWNER.email, name === 'wrong password' ? 'wrong-password' : DEMO_OWNER.password);
      await alert.filter({ hasText: text }).waitFor();
      assert.equal(await alert.textContent(), text, name);
      assert.equal(await page.getByLabel('Почта').inputValue(), DEMO_OWNER.email, 'the fields keep their text');
      if (handler) await page.unroute('**/api/desktop/login');
    }

    // While the answer is on its way the button says so and cannot be pressed again.
    let release: () => void = () => undefined;
    await page.route('**/api/desktop/login', async (route) => {
      await new Promise<void>((resolve) => (release = resolve));
      await route.continue();
    });
    await page.getByLabel('Пароль').fill(DEMO_OWNER.password);
    await page.getByRole('button', { name: 'Войти' }).click();
    const busy = page.getByRole('button', { name: 'Вход…' });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    release();
    await waitForShell(page);
    assert.equal(await alert.count(), 0);
    assert.equal(await bootOverlay(page), null);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('signed in', () => {
  it('keeps the theme across reloads and follows a change made by the palette', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const isDark = () => page.evaluate(() => document.documentElement.classList.contains('dark'));
    const toggle = page.getByRole('button', { name: 'Переключить тему' });
    assert.equal(await isDark(), true, 'dark by default');
    assert.equal(await toggle.getAttribute('title'), 'Светлая тема');

    await toggle.click();
    assert.equal(await isDark(), false);
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.theme')), 'light');
    assert.equal(await toggle.getAttribute('title'), 'Тёмная тема');

    await page.reload();
    await page.getByText('Вход в десктоп-приложение').waitFor();
    assert.equal(await isDark(), false, 'light from the first frame after a reload');
    await reloadSignedIn(page);
    assert.equal(await isDark(), false, 'light after a reload');

    await press(page, 'Control+k');
    await page.getByPlaceholder(/Команда или поиск/).fill('тема');
    await press(page, 'Enter');
    await until('dark theme', async () => (await isDark()) && (await toggle.getAttribute('title')) === 'Светлая тема');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('goes to a tab with g and a letter within 1,200 ms and keeps it across reloads', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    assert.equal(await currentTab(page), 'dashboard');

    await press(page, 'g', 'd');
    assert.equal(await currentTab(page), 'deals');
    assert.equal(await page.locator('main h1').first().textContent(), 'Сделки');
    assert.equal(await sidebarEntry(page, 'deals').getAttribute('aria-current'), 'page');

    await reloadSignedIn(page);
    assert.equal(await currentTab(page), 'deals', 'the tab survives a reload');

    await press(page, 'g');
    await page.waitForTimeout(1300);
    await press(page, 'l');
    assert.equal(await currentTab(page), 'deals', 'too late after g');

    await press(page, 'g', 'x', 'l');
    assert.equal(await currentTab(page), 'deals', 'another key ends the sequence');

    await press(page, 'g', 'n');
    assert.equal(await page.getByRole('dialog').count(), 0, 'g then n opens nothing');

    // A Russian layout produces Cyrillic letters; the physical keys still count.
    await page.evaluate(() => {
      for (const [key, code] of [['п', 'KeyG'], ['д', 'KeyL']]) window.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true }));
    });
    assert.equal(await currentTab(page), 'leads');

    // Shift on its way to a capital letter keeps the pending "g".
    await press(page, 'g', 'Shift+D');
    assert.equal(await currentTab(page), 'deals', 'g then Shift+D');

    await sidebarEntry(page, 'settings').click();
    assert.equal(await currentTab(page), 'settings');
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.tab')), 'settings');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('opens the help with ? and quick create with n for the current tab, not while a dialog is open', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    await press(page, '?');
    await dialogTitled(page, 'Горячие клавиши').waitFor();
    await press(page, 'g', 'd');
    assert.equal(await currentTab(page), 'dashboard', 'shortcuts rest while a dialog is open');
    await press(page, 'Escape');

    for (const [letter, title] of [['d', 'Новая сделка'], ['l', 'Новый лид'], ['s', 'Новая задача'], ['t', 'Новая задача']]) {
      await press(page, 'g', letter, 'n');
      await dialogTitled(page, title).waitFor();
      await press(page, 'Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('quick-creates a task, a lead and a deal with their stored rows', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const user = await page.evaluate(() => (window as any).norvaneE2E.getUser());
    const create = async (letter: string, title: string, second?: [string, string]) => {
      await press(page, 'g', letter, 'n');
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('textbox').first().fill(title);
      if (second) await dialog.getByPlaceholder(second[0]).fill(second[1]);
      await press(page, 'Enter');
    };

    await create('o', 'Проверить квартальный план');
    await page.getByText('Новая задача — создано').waitFor();
    assert.equal(await currentTab(page), 'tasks');
    const [task] = await localRows<any>(page, 'SELECT * FROM "Task" WHERE title = ?', ['Проверить квартальный план']);
    assert.equal(task.status, 'TODO');
    assert.equal(task.priority, 'MEDIUM');
    assert.equal(task.organizationId, null);
    assert.match(task.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.equal(task.updatedAt, task.createdAt);

    await create('l', '  Мария Орлова ', ['Email (необязательно)', ' orlova@example.test ']);
    await page.getByText('Новый лид — создано').waitFor();
    const [lead] = await localRows<any>(page, 'SELECT * FROM "Lead" WHERE name = ?', ['Мария Орлова']);
    assert.deepEqual([lead.email, lead.source, lead.status], ['orlova@example.test', 'OTHER', 'NEW']);

    await create('d', 'Поставка оборудования', ['Бюджет, ₽ (необязательно)', '1 500,50']);
    await page.getByText('Новая сделка — создано').waitFor();
    assert.equal(await currentTab(page), 'deals');
    const [deal] = await localRows<any>(page, 'SELECT * FROM "Deal" WHERE title = ?', ['Поставка оборудования']);
    const [pipeline] = await localRows<any>(page, 'SELECT id, organizationId FROM "Pipeline" WHERE isDefault = 1 ORDER BY "order", id LIMIT 1');
    const [stage] = await localRows<any>(page, 'SELECT id FROM "Stage" WHERE pipelineId = ? ORDER BY "order", id LIMIT 1', [pipeline.id]);
    assert.deepEqual(
      [deal.budget, deal.budgetOriginal, deal.budgetCurrency, deal.pipelineId, deal.stageId, deal.ownerId, deal.organizationId],
      [1500.5, 1500.5, 'RUB', pipeline.id, stage.id, user.id, pipeline.organizationId],
    );
    assert.equal(deal.stageChangedAt, deal.createdAt);

    // A budget that is not a number is refused; the dialog keeps what was typed.
    await create('d', 'Сделка с ошибкой', ['Бюджет, ₽ (необязательно)', '12abc']);
    await page.getByText('Введите число').waitFor();
    assert.equal(await page.getByRole('dialog').getByPlaceholder('Бюджет, ₽ (необязательно)').inputValue(), '12abc');
    await press(page, 'Escape');

    await until('the three rows on the backend', async () => {
      const [tasks, leads, deals] = await Promise.all([stack.rows('Task'), stack.rows('Lead'), stack.rows('Deal')]);
      return (
        tasks.some((r) => r.title === 'Проверить квартальный план') &&
        leads.some((r) => r.name === 'Мария Орлова') &&
        deals.some((r) => r.title === 'Поставка оборудования' && r.budget === 1500.5)
      );
    });
    app.assertNoPageErrors();
    await app.context.close();
  });

  for (const timezoneId of ['Europe/Moscow', 'America/Bogota']) {
    it(`counts overdue top-level tasks by local midnight in ${timezoneId}`, async () => {
      const app = await openSignedIn(stack, { timezoneId });
      const { page } = app;
      const { midnight, orgId } = await page.evaluate(() => {
        const now = new Date();
        return {
          midnight: new Date(now.getFullYear(), now.getMonth(), now.getDate()).toISOString(),
          orgId: (window as any).norvaneE2E.getUser().organizationId as string,
        };
      });
      const overdue = (rows: Record<string, unknown>[]) =>
        rows.filter((r) => r.status !== 'DONE' && r.parentId == null && typeof r.dueDate === 'string' && r.dueDate < midnight).length;
      const badge = sidebarEntry(page, 'tasks').locator('[data-slot="count-badge"]');
      const seeded = overdue(await stack.control(`rows?table=Task&organizationId=${orgId}`) as Record<string, unknown>[]);
      await until('the seeded count', async () => ((await badge.count()) ? (await badge.textContent()) === String(seeded) : seeded === 0));

      const justBefore = new Date(Date.parse(midnight) - 1).toISOString();
      const parent = (await localRows<{ id: string }>(page, 'SELECT id FROM "Task" WHERE parentId IS NULL LIMIT 1'))[0].id;
      await stack.control('rows', {
        table: 'Task',
        organizationId: orgId,
        rows: [
          { id: 'e2e-due-today', title: 'Срок сегодня', status: 'TODO', dueDate: midnight },
          { id: 'e2e-due-yesterday', title: 'Срок вчера', status: 'TODO', dueDate: justBefore },
          { id: 'e2e-done', title: 'Готово вчера', status: 'DONE', dueDate: justBefore },
          { id: 'e2e-subtask', title: 'Подзадача вчера', status: 'TODO', dueDate: justBefore, parentId: parent },
        ],
      });
      await until('one more overdue task', async () => (await badge.textContent().catch(() => null)) === String(seeded + 1));
      assert.equal(await badge.getAttribute('title'), 'Просроченные задачи');
      app.assertNoPageErrors();
      await app.context.close();
    });
  }

  it('signs out after the confirmation and stays signed out after a reload', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    await page.getByRole('button', { name: 'Выйти', exact: true }).click();
    const dialog = dialogTitled(page, 'Выйти из аккаунта?');
    await dialog.waitFor();
    assert.equal(
      await dialog.locator('p').first().textContent(),
      `${DEMO_OWNER.email}. Локальные данные останутся на устройстве, но синхронизация остановится до следующего входа.`,
    );
    await dialog.getByRole('button', { name: 'Отмена' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Выйти', exact: true }).click();
    await dialog.getByRole('button', { name: 'Выйти', exact: true }).click();
    await page.getByText('Вход в десктоп-приложение').waitFor();
    assert.equal(await page.evaluate(() => (window as any).norvaneE2E.getToken()), null);
    await page.reload();
    await page.getByText('Вход в десктоп-приложение').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('switches to the second organisation and back, keeping the tab', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    await press(page, 'g', 'l');
    const switcher = page.getByRole('combobox', { name: 'Пространство' });
    await until('two workspaces', async () => (await switcher.count()) === 1);
    const first = (await switcher.textContent())?.trim();
    assert.equal(first, 'ООО «Вектор»');

    await switcher.click();
    await page.getByRole('option', { name: 'Студия «Лист»' }).click();
    await page.getByText('Пространство: Студия «Лист»').waitFor();
    await waitForShell(page);
    assert.equal(await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationName), 'Студия «Лист»');
    assert.equal(await currentTab(page), 'leads', 'the shell keeps its tab');
    await until('the switcher names the new organisation', async () => (await switcher.textContent())?.trim() === 'Студия «Лист»');

    await switcher.click();
    await page.getByRole('option', { name: 'ООО «Вектор»' }).click();
    await page.getByText('Пространство: ООО «Вектор»').waitFor();
    await waitForShell(page);
    assert.equal(await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationName), 'ООО «Вектор»');
    app.assertNoPageErrors();
    await app.context.close();
  });
});
