// A project card dragged with the real pointer between board columns in the desktop host's window
// (WebKitGTK's own drag and drop), then a deadline chosen in the date field's calendar, against the
// devstack. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args).then((result) => result.stdout.trim());
type Rect = { x: number; y: number; width: number; height: number; scale: number };

const { agent, newHome, hostLoaded, signInOnPage, control, rows, login } = useHostWindowStack('projects-host', 'empty');
const PROJECT_ID = '00000000-0000-4000-8000-000000000501';

async function storedProject(): Promise<{ status?: unknown; dueDate?: unknown }> {
  return (await rows('Project')).find((row) => row.id === PROJECT_ID) ?? {};
}

const projectStatus = async () => (await storedProject()).status;

const overlap = (a: Rect, b: Rect) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe('projects board in the desktop host', () => {
  it('moves a card to another status column when dragged with the pointer', async () => {
    const session = await login();
    const at = '2026-01-01T00:00:00.000Z';
    await control('rows', {
      table: 'Project',
      organizationId: session.user.organizationId,
      rows: [{ id: PROJECT_ID, name: 'Перетаскиваемый проект', status: 'ACTIVE', progress: 0, createdAt: at, updatedAt: at }],
    });

    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      await agent.send('setLocalStorage', { key: 'norvane.projects.layout', value: 'board' });
      await until('the projects tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="projects"]' }));
      const cardSelector = `[data-slot="project-card"][data-project-id="${PROJECT_ID}"]`;
      // The first download may still be on its way under load; the board button is pressed if the list shows.
      const from = await until(
        'the card on the board',
        async () => {
          await agent.send<boolean>('click', { selector: 'button[aria-label="Доска"][aria-pressed="false"]' });
          return agent.send<Rect | null>('rect', { selector: cardSelector });
        },
        180_000,
      );
      const to = await until('the target column', async () => agent.send<Rect | null>('rect', { selector: '[data-slot="project-board-column"][data-code="ON_HOLD"]' }));

      const window = (await xdotool('search', '--name', '^Norvane CRM$')).split(/\s+/)[0];
      assert.ok(window, 'the host window is on the display');
      const point = (rect: Rect, dy = 0.5) => [Math.round((rect.x + rect.width / 2) * rect.scale), Math.round((rect.y + rect.height * dy) * rect.scale)];
      const [x0, y0] = point(from, 0.3);
      const [x1, y1] = point(to, 0.3);
      await xdotool('mousemove', '--window', window, String(x0), String(y0));
      await xdotool('mousedown', '1');
      // Small steps first, so the engine sees a drag start, then on to the target column.
      for (let step = 1; step <= 20; step += 1) {
        const x = Math.round(x0 + ((x1 - x0) * step) / 20);
        const y = Math.round(y0 + ((y1 - y0) * step) / 20);
        await xdotool('mousemove', '--window', window, String(x), String(y));
        await new Promise((resolve) => setTimeout(resolve, 40));
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
      await xdotool('mouseup', '1');

      await until('the card in the ON_HOLD column', async () =>
        agent.send<Rect | null>('rect', { selector: `[data-slot="project-board-column"][data-code="ON_HOLD"] ${cardSelector}` }),
      );
      await until('the backend received the new status', async () => (await projectStatus()) === 'ON_HOLD');

      // A fast flick: from the card straight to the first column in one move, as a quick hand does.
      const moved = await until('the moved card', async () => agent.send<Rect | null>('rect', { selector: cardSelector }));
      const first = await until('the first column', async () => agent.send<Rect | null>('rect', { selector: '[data-slot="project-board-column"]' }));
      const [x2, y2] = point(moved, 0.3);
      const [x3, y3] = point(first, 0.6);
      await xdotool('mousemove', '--window', window, String(x2), String(y2));
      await xdotool('mousedown', '1');
      await xdotool('mousemove', '--window', window, String(x3), String(y3));
      await new Promise((resolve) => setTimeout(resolve, 300));
      await xdotool('mousemove', '--window', window, String(x3 + 4), String(y3 + 4));
      await new Promise((resolve) => setTimeout(resolve, 300));
      await xdotool('mouseup', '1');
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await agent.send<string>('selectionText'), '', 'no text is left selected');

      // At the smallest window the deadline is chosen in the calendar with the pointer and saved
      // with "Сохранить": the calendar closes on the choice and covers no part of the footer.
      await xdotool('windowsize', window, '900', '600');
      await until('the window at 900 × 600', async () => (await agent.send<{ window: { width: number } }>('layout', { selector: 'main' })).window.width === 900);
      const pointAt = async (selector: string) => {
        const [x, y] = point(await until(selector, async () => agent.send<Rect | null>('rect', { selector })));
        await xdotool('mousemove', '--window', window, String(x), String(y));
        await xdotool('click', '1');
      };
      await until('the edit dialog', async () => agent.send<boolean>('click', { selector: `${cardSelector} button[aria-label="Редактировать"]` }));
      await until('the filled form', async () => (await agent.send<string | null>('text', { selector: '[data-slot="project-edit-dialog"] h2' })) === 'Редактировать проект');
      await pointAt('#pr-due ~ [data-slot="date-field-button"]');
      const today = new Date();
      const month = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}`;
      const day = `[data-slot="date-calendar"] td[data-day="${month}-20"] button`;
      const calendar = await until('the calendar', async () => agent.send<(Rect & { innerHeight: number }) | null>('rect', { selector: '[data-slot="date-calendar"]' }));
      const save = await until('the save button', async () => agent.send<Rect | null>('rect', { selector: '[data-slot="project-edit-dialog"] [data-slot="dialog-footer"] button:last-child' }));
      assert.ok(!overlap(calendar, save), 'the calendar leaves "Сохранить" free');
      assert.ok(
        calendar.y >= 0 && calendar.y + calendar.height <= calendar.innerHeight,
        `the calendar (${calendar.y} to ${calendar.y + calendar.height}) lies inside the window (${calendar.innerHeight} high)`,
      );
      await pointAt(day);
      await until('the calendar closed', async () => (await agent.send<number>('countSelector', { selector: '[data-slot="date-calendar"]' })) === 0);
      await pointAt('[data-slot="project-edit-dialog"] [data-slot="dialog-footer"] button:last-child');
      await until('the dialog closed', async () => (await agent.send<number>('countSelector', { selector: '[role="dialog"]' })) === 0);
      await until('the backend received the chosen deadline', async () => (await storedProject()).dueDate === `${month}-20T00:00:00.000Z`);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
