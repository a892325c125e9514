// The deals board inside the desktop host (WebKitGTK) against the devstack: a card dragged with the
// real pointer from one stage column to another lands there, with its feed entry; at the smallest
// window a card held at the board's edge scrolls it to a stage that was out of view, with and without
// a window manager. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pause } from '../lib/app';
import { pressAndCarry, shootWindow, startWindowManager } from '../lib/host';
import { useHostWindowStack } from '../lib/host-window-stack';
import { repoRoot } from '../lib/stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);

type Rect = { x: number; y: number; width: number; height: number; innerWidth: number; innerHeight: number; ratio: number };

type Box = { left: number; top: number; right: number; bottom: number; width: number };
type Layout = { window: { width: number; height: number }; boxes: Box[] };

const { agent, binary, newHome, hostLoaded, signInOnPage, rows, control, login } = useHostWindowStack('deals-host');
const shots = join(repoRoot, 'e2e', '.shots');

/** The owner's default pipeline and its open stages in board order. */
async function openStages() {
  // The demo holds two organisations: the owner's default pipeline is the one the board shows.
  const { organizationId } = (await login()).user;
  const [pipeline] = (await rows<Record<string, any>>('Pipeline'))
    .filter((p) => p.isDefault === 1 && p.organizationId === organizationId)
    .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
  const open = (await rows<Record<string, any>>('Stage'))
    .filter((s) => s.pipelineId === pipeline.id && s.type === 'OPEN')
    .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
  return { pipeline, open };
}

type Picture = { width: number; height: number; data: Buffer };

/** The window's pixels (RGB rows) as the X server holds them. */
async function pixels(name: string): Promise<Picture> {
  const file = join(shots, `${name}.ppm`);
  await shootWindow(binary(), file);
  const bytes = await readFile(file);
  // "P6\nW H\n255\n" and then the pixels.
  let at = 0;
  const fields: string[] = [];
  while (fields.length < 4) {
    const end = bytes.indexOf(0x0a, at);
    fields.push(...bytes.subarray(at, end).toString('latin1').split(' '));
    at = end + 1;
  }
  return { width: Number(fields[1]), height: Number(fields[2]), data: bytes.subarray(at) };
}

/**
 * How many pixels inside the box clearly differ between two pictures of the window (text drawn
 * again may differ by a shade at its edges).
 */
function differing(a: Picture, b: Picture, box: Box): number {
  let count = 0;
  for (let y = Math.max(0, Math.floor(box.top)); y < Math.min(a.height, Math.ceil(box.bottom)); y += 1) {
    for (let x = Math.max(0, Math.floor(box.left)); x < Math.min(a.width, Math.ceil(box.right)); x += 1) {
      const i = (y * a.width + x) * 3;
      const shade = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]), Math.abs(a.data[i + 2] - b.data[i + 2]));
      if (shade > 16) count += 1;
    }
  }
  return count;
}

/** One box of what matches the selector, without scrolling it into view; null while none shows. */
async function boxOf(selector: string): Promise<Box | null> {
  const layout = await agent.send<Layout>('layout', { selector }).catch(() => null);
  return layout?.boxes[0] ?? null;
}

/** The window's origin on the X screen, with the web view filling its lower part. */
async function viewOrigin(view: Rect): Promise<{ x: number; y: number }> {
  const { stdout: found } = await xdotool('search', '--name', '^Norvane CRM$');
  const id = found.split(/\s+/).find(Boolean);
  assert.ok(id, 'the host window');
  const { stdout } = await xdotool('getwindowgeometry', '--shell', id);
  const geometry = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  const height = Number(geometry.HEIGHT);
  return { x: Number(geometry.X), y: Number(geometry.Y) + Math.max(0, height - Math.round(view.innerHeight * view.ratio)) };
}

describe('deals board in the desktop host', () => {
  it('moves a card to another column under the real pointer and stores its feed entry', async () => {
    const { pipeline, open } = await openStages();
    assert.ok(open.length >= 2, 'two open stages in the demo pipeline');
    const [from, to] = open;
    const dealId = '00000000-0000-4000-8000-00000000d001';
    await control('rows', {
      table: 'Deal',
      organizationId: pipeline.organizationId,
      rows: [{ id: dealId, title: 'Перетащи меня', budget: 1000, budgetCurrency: 'RUB', stageId: from.id, pipelineId: pipeline.id,
        stageChangedAt: new Date().toISOString(), createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2099-01-01T00:00:00.000Z' }],
    });

    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      await until('the deals tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="deals"]' }));

      const card = `[data-slot="deal-card"][data-deal-id="${dealId}"] [data-slot="deal-budget"]`;
      const target = `[data-slot="deal-column"][data-stage-id="${to.id}"]`;
      const source = await until('the card', async () => agent.send<Rect | null>('rect', { selector: card }), 180_000).catch(async (error: Error) => {
        const main = await agent.send<string | null>('text', { selector: 'main' }).catch(() => null);
        const sync = await agent.send('syncStatus').catch(() => null);
        throw new Error(`${error.message}\nmain: ${main}\nsync: ${JSON.stringify(sync)}\npage errors: ${agent.pageErrors.join('; ')}\nhost output:\n${host.output()}`);
      });
      const column = await until('the target column', async () => agent.send<Rect | null>('rect', { selector: target }));
      const origin = await viewOrigin(source);
      const at = (rect: Rect, fy = 0.5) => ({
        x: Math.round(origin.x + (rect.x + Math.min(rect.width / 2, 20)) * rect.ratio),
        y: Math.round(origin.y + (rect.y + rect.height * fy) * rect.ratio),
      });
      const start = at(source);
      const end = { x: Math.round(origin.x + (column.x + column.width / 2) * column.ratio), y: Math.round(origin.y + (column.y + 60) * column.ratio) };

      await xdotool('mousemove', String(start.x), String(start.y));
      await pause(200);
      await xdotool('mousedown', '1');
      // GTK starts a drag after the pointer has moved past its threshold; then it follows the motion.
      for (let step = 1; step <= 20; step += 1) {
        const x = Math.round(start.x + ((end.x - start.x) * step) / 20);
        const y = Math.round(start.y + ((end.y - start.y) * step) / 20);
        await xdotool('mousemove', String(x), String(y));
        await pause(50);
      }
      await pause(300);
      await xdotool('mouseup', '1');

      const moved = await until('the move at the backend', async () => {
        const deal = (await rows<Record<string, any>>('Deal')).find((d) => d.id === dealId);
        return deal?.stageId === to.id && deal;
      });
      assert.equal(moved.closedAt, null);
      const entries = (await rows<Record<string, any>>('DealActivity')).filter((a) => a.dealId === dealId);
      assert.deepEqual(entries.map((a) => [a.type, a.message]), [['STAGE_CHANGED', `→ ${to.name}`]]);
      await until('the card in its new column', async () =>
        agent.send<boolean>('click', { selector: `${target} [data-slot="deal-card"][data-deal-id="${dealId}"] [data-slot="deal-budget"]` }),
      );
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });

  for (const manager of [false, true]) {
    it(`scrolls the board while a card is held at its edge and drops it on a stage that was out of view (${manager ? 'under openbox' : 'no window manager'})`, async () => {
      const { pipeline, open } = await openStages();
      const [from] = open;
      const to = open.at(-1)!;
      const dealId = manager ? '00000000-0000-4000-8000-00000000d003' : '00000000-0000-4000-8000-00000000d002';
      await control('rows', {
        table: 'Deal',
        organizationId: pipeline.organizationId,
        rows: [{ id: dealId, title: 'К дальней стадии', budget: 2000, budgetCurrency: 'RUB', stageId: from.id, pipelineId: pipeline.id,
          stageChangedAt: new Date().toISOString(), createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2099-01-02T00:00:00.000Z' }],
      });

      const windowManager = manager ? await startWindowManager() : null;
      const host = await hostLoaded(await newHome()).catch(async (error) => {
        await windowManager?.stop();
        throw error;
      });
      try {
        await signInOnPage();
        const window = await until('the host window', async () => (await xdotool('search', '--name', '^Norvane CRM$')).stdout.split(/\s+/).find(Boolean));
        await xdotool('windowsize', window, '900', '600');
        await until('the window at 900 × 600', async () => (await agent.send<Layout>('layout', { selector: 'main' })).window.width === 900);
        await until('the deals tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="deals"]' }));

        const card = `[data-slot="deal-card"][data-deal-id="${dealId}"] [data-slot="deal-budget"]`;
        const target = `[data-slot="deal-column"][data-stage-id="${to.id}"]`;
        const source = await until('the card', async () => boxOf(card), 180_000);
        const board = await until('the board', async () => boxOf('[data-slot="deal-board"]'));
        const layout = await agent.send<Layout>('layout', { selector: target });
        const shownRight = Math.min(board.right, layout.window.width);
        assert.ok(layout.boxes[0] && layout.boxes[0].left >= shownRight, `the target stage starts out of view (${layout.boxes[0]?.left} ≥ ${shownRight})`);

        // The card is taken and carried to just inside the board's right edge, where the pointer rests.
        const start = { x: Math.round(source.left + 20), y: Math.round((source.top + source.bottom) / 2) };
        const edge = { x: Math.round(shownRight - 16), y: start.y };
        await pressAndCarry(window, start, edge);
        // No motion from here on: the engine reports nothing, and the board must still scroll.
        await until('the target stage under the resting pointer', async () => {
          const column = await boxOf(target);
          return column && column.left <= edge.x && edge.x <= column.right;
        }, 60_000);
        await pause(300);
        await shootWindow(binary(), join(shots, `host-board-edge-scroll-${manager ? 'openbox' : 'bare'}-held.png`));
        await xdotool('mouseup', '1');

        await until('the move at the backend', async () => (await rows<Record<string, any>>('Deal')).find((d) => d.id === dealId)?.stageId === to.id);
        await until('the card in its new column', async () => boxOf(`${target} [data-slot="deal-card"][data-deal-id="${dealId}"]`));
        await pause(500);
        await shootWindow(binary(), join(shots, `host-board-edge-scroll-${manager ? 'openbox' : 'bare'}-dropped.png`));
        assert.deepEqual(agent.pageErrors, []);
      } finally {
        await host.stop();
        await windowManager?.stop();
      }
    });
  }

  it('under openbox, a slow drag moves a card to the next stage, and one let go where no stage takes it leaves no trace of the drag image', async () => {
    const { pipeline, open } = await openStages();
    const [from, next] = open;
    const movedId = '00000000-0000-4000-8000-00000000d004';
    const keptId = '00000000-0000-4000-8000-00000000d005';
    await control('rows', {
      table: 'Deal',
      organizationId: pipeline.organizationId,
      rows: [movedId, keptId].map((id, n) => ({ id, title: n === 0 ? 'Медленно' : 'Остаётся', budget: 3000, budgetCurrency: 'RUB', stageId: from.id,
        pipelineId: pipeline.id, stageChangedAt: new Date().toISOString(), createdAt: '2026-01-01T00:00:00.000Z', updatedAt: `2099-01-0${3 + n}T00:00:00.000Z` })),
    });
    const windowManager = await startWindowManager();
    const host = await hostLoaded(await newHome()).catch(async (error) => {
      await windowManager.stop();
      throw error;
    });
    try {
      await signInOnPage();
      const window = await until('the host window', async () => (await xdotool('search', '--name', '^Norvane CRM$')).stdout.split(/\s+/).find(Boolean));
      await until('the deals tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="deals"]' }));
      const cardOf = (id: string) => `[data-slot="deal-card"][data-deal-id="${id}"] [data-slot="deal-budget"]`;
      const move = (x: number, y: number) => xdotool('mousemove', '--window', window, String(x), String(y));
      // Off the window, so that nothing on the page is under the pointer when the window is looked at.
      const away = () => xdotool('mousemove', '1595', '995');
      const slowDrag = async (card: Box, end: Box) => {
        const start = { x: Math.round(card.left + 20), y: Math.round((card.top + card.bottom) / 2) };
        const stop = { x: Math.round(end.left + 30), y: Math.round((end.top + end.bottom) / 2) };
        await move(start.x, start.y);
        await pause(200);
        await xdotool('mousedown', '1');
        // A slow hand: small steps with pauses, the pointer resting now and then.
        for (let step = 1; step <= 40; step += 1) {
          await move(Math.round(start.x + ((stop.x - start.x) * step) / 40), Math.round(start.y + ((stop.y - start.y) * step) / 40));
          await pause(step % 10 === 0 ? 600 : 80);
        }
        await pause(300);
        await xdotool('mouseup', '1');
      };

      const moved = await until('the card to move', async () => boxOf(cardOf(movedId)), 180_000);
      await slowDrag(moved, await until('the next stage', async () => boxOf(`[data-slot="deal-column"][data-stage-id="${next.id}"] [data-slot="deal-column-sum"]`)));
      await until('the move at the backend', async () => (await rows<Record<string, any>>('Deal')).find((d) => d.id === movedId)?.stageId === next.id);

      const kept = await until('the card to keep', async () => boxOf(cardOf(keptId)));
      const keptCard = await until('the whole card to keep', async () => boxOf(`[data-slot="deal-card"][data-deal-id="${keptId}"]`));
      await away();
      // The toast of the move has gone.
      await until('no toast', async () => (await agent.send<number>('countSelector', { selector: '[data-sonner-toast]' })) === 0, 30_000);
      await pause(1000);
      const before = await pixels('host-board-refused-before');
      await slowDrag(kept, await until('the heading', async () => boxOf('main h1')));
      await away();
      // The engine slides the drag image back to the card first.
      await pause(3000);
      const after = await pixels('host-board-refused-after');
      await shootWindow(binary(), join(shots, 'host-board-refused-after.png'));
      assert.equal((await rows<Record<string, any>>('Deal')).find((d) => d.id === keptId)?.stageId, from.id, 'the refused drop moved nothing');
      // Over the main area, where the drag image went. The engine may keep a hover from the pointer's
      // way (a button), but a drag image left behind is the size of the card.
      const main = await until('the main area', async () => boxOf('main'));
      const cardArea = keptCard.width * (keptCard.bottom - keptCard.top);
      const changed = differing(before, after, main);
      assert.ok(changed < cardArea / 4, `the page shows as before the drag, with no trace of the drag image (${changed} pixels changed)`);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
      await windowManager.stop();
    }
  });
});
