// The frame around every screen in Chromium: overlays of the header over the page, focus rings,
// and the tasks screen's board and list fitting the window.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { repoRoot, startStack, type Stack } from '../lib/stack';
import { openSignedIn, sidebarEntry, until } from '../lib/shell';
import { screen, seedTasks, taskRow, uuid } from '../lib/tasks';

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

// Screenshots for a person to look at; the assertions never read them.
const shotDir = join(repoRoot, 'e2e', '.shots');
async function shot(page: Page, name: string): Promise<void> {
  await mkdir(shotDir, { recursive: true });
  await page.screenshot({ path: join(shotDir, `${name}.png`) });
}

async function openTasksAt(size: { width: number; height: number }, layout: 'list' | 'board') {
  const app = await openSignedIn(stack);
  await app.page.setViewportSize(size);
  await app.page.evaluate((value) => localStorage.setItem('norvane.tasks.layout', value), layout);
  await sidebarEntry(app.page, 'tasks').click();
  await screen(app.page).waitFor();
  return app;
}

const longColumn = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: uuid(3000 + i), title: `Карточка ${i}`, status: i % 3 === 0 ? 'IN_PROGRESS' : 'TODO' }));

// Which overlay part, if any, the topmost element at a point belongs to.
async function hitsAt(page: Page, points: { x: number; y: number }[]): Promise<string[]> {
  return page.evaluate(
    (list) =>
      list.map(({ x, y }) => {
        const hit = document.elementFromPoint(x, y);
        if (!hit) return 'nothing';
        if (hit.closest('[role="dialog"][aria-label="Уведомления"]')) return 'panel';
        if (hit.closest('[data-slot="popup-layer"]')) return 'layer';
        return `${hit.tagName.toLowerCase()}.${String(hit.className).slice(0, 60)}`;
      }),
    points,
  );
}

describe('header overlays', () => {
  it('the notifications layer covers the window, nothing draws above the panel, and the closing click goes no further', async () => {
    const app = await openTasksAt({ width: 1280, height: 820 }, 'board');
    const { page } = app;
    await seedTasks(stack, page, longColumn(30));
    const card = page.locator(`[data-slot="board-card"][data-task-id="${uuid(3000)}"]`);
    await card.waitFor();

    await page.getByRole('button', { name: 'Уведомления' }).click();
    const panel = page.getByRole('dialog', { name: 'Уведомления' });
    await panel.locator('[data-slot="notification"]').first().waitFor();
    const box = (await panel.boundingBox())!;
    const inside = [
      { x: box.x + 10, y: box.y + 10 },
      { x: box.x + box.width / 2, y: box.y + box.height / 2 },
      { x: box.x + box.width - 10, y: box.y + box.height - 10 },
    ];
    // The page under the panel: sidebar, header, the board's cards and the main area's corner.
    const shiftButton = (await page.locator('[data-slot="board-card"] [aria-label="Перенести срок"]').first().boundingBox())!;
    const outside = [
      { x: 100, y: 400 },
      { x: 400, y: 28 },
      { x: shiftButton.x + shiftButton.width / 2, y: shiftButton.y + shiftButton.height / 2 },
      { x: 600, y: 500 },
      { x: 1270, y: 810 },
    ];
    await shot(page, 'chromium-bell-over-board');
    assert.deepEqual(await hitsAt(page, inside), ['panel', 'panel', 'panel']);
    assert.deepEqual(await hitsAt(page, outside), ['layer', 'layer', 'layer', 'layer', 'layer']);

    // A click on the layer right over a card's deadline button only closes the panel.
    await page.mouse.click(shiftButton.x + shiftButton.width / 2, shiftButton.y + shiftButton.height / 2);
    await panel.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('menu').count(), 0, 'no deadline menu opened');
    assert.equal(await page.locator('[data-slot="popup-layer"]').count(), 0);

    // With the panel gone the same spot reaches the card again.
    await page.mouse.click(shiftButton.x + shiftButton.width / 2, shiftButton.y + shiftButton.height / 2);
    await page.getByRole('menu').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('custom controls take the ring colour on keyboard focus', async () => {
    const app = await openSignedIn(stack);
    const { page } = app;
    const ring = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--ring').trim());
    const outlineOf = async (selector: string) => {
      await page.locator(selector).first().focus();
      return page.evaluate((s) => {
        const element = document.querySelector(s) as HTMLElement;
        const style = getComputedStyle(element);
        return { matches: element.matches(':focus-visible'), width: style.outlineWidth, style: style.outlineStyle, color: style.outlineColor };
      }, selector);
    };
    const toHex = (color: string) =>
      '#' + (color.match(/\d+/g) ?? []).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('');
    // Focus by keyboard, so the focus counts as visible.
    await page.keyboard.press('Tab');
    for (const selector of ['nav[aria-label="Разделы"] button[data-tab="tasks"]', 'button[aria-label="Уведомления"]']) {
      const outline = await outlineOf(selector);
      assert.equal(outline.style, 'solid', selector);
      assert.equal(outline.width, '1px', selector);
      assert.equal(toHex(outline.color), ring, selector);
    }
    await sidebarEntry(page, 'tasks').click();
    await page.locator('[data-slot="task-row"]').first().waitFor();
    await page.keyboard.press('Tab');
    const checkbox = await outlineOf('[data-slot="task-row"] input[type="checkbox"]');
    assert.equal(toHex(checkbox.color), ring);
    assert.equal(checkbox.style, 'solid');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('tasks screen', () => {
  it('a saved edit says "Задача обновлена"', async () => {
    const app = await openTasksAt({ width: 1280, height: 820 }, 'list');
    const { page } = app;
    await seedTasks(stack, page, [{ id: uuid(21), title: 'Правка' }]);
    await taskRow(page, 'Правка').getByRole('button', { name: 'Редактировать' }).click();
    const dialog = page.getByRole('dialog', { name: 'Редактировать задачу' });
    await until('the filled form', async () => (await dialog.locator('#task-title').inputValue()) === 'Правка');
    await dialog.locator('#task-title').fill('Правка 2');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Задача обновлена' }).waitFor();
    assert.equal(await page.locator('[data-sonner-toast][data-type="error"]').count(), 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('the board at 1280 × 820 shows whole columns with its sideways scrollbar in view', async () => {
    const app = await openTasksAt({ width: 1280, height: 820 }, 'board');
    const { page } = app;
    await seedTasks(stack, page, longColumn(60));
    await until('the long columns', async () => Number(await page.locator('[data-slot="board-column-count"]').first().textContent()) >= 40);
    await shot(page, 'chromium-board-1280x820');
    const layout = await page.evaluate(() => {
      const main = document.querySelector('main')!;
      const board = document.querySelector('[data-slot="task-board"]')!;
      return {
        main: { scrollWidth: main.scrollWidth, clientWidth: main.clientWidth, scrollHeight: main.scrollHeight, clientHeight: main.clientHeight },
        board: board.getBoundingClientRect().toJSON() as DOMRect,
        columns: [...document.querySelectorAll('[data-slot="board-column"]')].map((el) => el.getBoundingClientRect().toJSON() as DOMRect),
        scrolling: [...document.querySelectorAll('[data-slot="board-column-scroll"]')].map((el) => el.scrollHeight > el.clientHeight),
      };
    });
    assert.equal(layout.main.scrollHeight, layout.main.clientHeight, 'the main area does not scroll');
    assert.ok(layout.board.bottom <= 820, `the board, with its scrollbar, ends inside the window (${layout.board.bottom})`);
    assert.equal(layout.columns.length, 4);
    for (const column of layout.columns) {
      assert.ok(column.left >= layout.board.left && column.right <= layout.board.right + 0.5, `a whole column across: ${JSON.stringify(column)}`);
      assert.ok(column.bottom <= layout.board.bottom, 'a whole column down');
    }
    assert.deepEqual(layout.scrolling.slice(0, 2), [true, true], 'the long columns scroll inside');

    // Narrower than four columns: the board scrolls sideways, the columns keep their width.
    await page.setViewportSize({ width: 1000, height: 820 });
    await until('a sideways board', async () =>
      page.evaluate(() => {
        const board = document.querySelector('[data-slot="task-board"]')!;
        return board.scrollWidth > board.clientWidth && board.getBoundingClientRect().bottom <= window.innerHeight;
      }),
    );
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('the list at 900 × 600 shows every control without sideways scrolling', async () => {
    const app = await openTasksAt({ width: 900, height: 600 }, 'list');
    const { page } = app;
    await seedTasks(stack, page, [{ id: uuid(31), title: 'Очень длинное название задачи, которое не помещается в одну строку списка', dueDate: '2026-05-10T12:00:00.000Z' }]);
    // A selection shows the bulk controls too.
    await taskRow(page, 'Очень длинное').getByLabel('Выбрать задачу').check();
    await page.getByText('Выбрано: 1').waitFor();
    await shot(page, 'chromium-list-900x600');
    const overflow = await page.evaluate(() => {
      const main = document.querySelector('main')!;
      const right = main.getBoundingClientRect().right;
      const outside = [...main.querySelectorAll('button, input, [role="combobox"], select')]
        .filter((el) => el.getBoundingClientRect().width > 0 && el.getBoundingClientRect().right > right - 20 + 0.5)
        .map((el) => el.getAttribute('aria-label') ?? el.getAttribute('title') ?? el.textContent);
      return { scrollWidth: main.scrollWidth, clientWidth: main.clientWidth, page: document.documentElement.scrollWidth, outside };
    });
    assert.equal(overflow.scrollWidth, overflow.clientWidth, 'the main area does not scroll sideways');
    assert.equal(overflow.page, 900);
    assert.deepEqual(overflow.outside, []);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
