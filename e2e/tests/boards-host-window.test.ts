// The deals, tasks and projects boards inside the desktop host (WebKitGTK) under openbox at 900 × 600,
// with the machine busy (CPU burners of the test's own beside the window): a card carried with the
// real pointer to the board's right edge scrolls the board, and let go there it lands in the column
// that came into view, the backend receiving the move once. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { pause } from '../lib/app';
import { pressAndCarry } from '../lib/host';
import { useHostWindowStack } from '../lib/host-window-stack';
import { repoRoot } from '../lib/stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);

type Box = { left: number; top: number; right: number; bottom: number; width: number };
type Layout = { window: { width: number; height: number }; boxes: Box[] };
type Write = { body: { ops?: Op[]; batch?: Op[] } | null };
type Op = { op?: string; type?: string; table?: string; id?: string; data?: Record<string, unknown> };

const { agent, newHome, hostUnderWindowManager, signInOnPage, rows, control, login } = useHostWindowStack('boards-host');
const shots = join(repoRoot, 'e2e', '.shots');

/** Busy loops, two per core, each ending by itself after `seconds` should the test not stop it first. */
function burnCpu(seconds: number): { stop: () => void } {
  const loop = `const end = Date.now() + ${seconds * 1000}; while (Date.now() < end) {}`;
  const burners: ChildProcess[] = Array.from({ length: 2 * availableParallelism() }, () => spawn(process.execPath, ['-e', loop], { stdio: 'ignore' }));
  return { stop: () => burners.forEach((burner) => burner.kill('SIGKILL')) };
}

type Board = {
  tab: string;
  /** The board's scroller. */
  board: string;
  card: (id: string) => string;
  /** The local-storage entry that shows the board rather than the list. */
  layout?: string;
  /** Puts one record in the board's first column and answers its id and table. */
  seed: (organizationId: string) => Promise<{ id: string; table: string; column: string }>;
  /** The stored value that names a record's column. */
  field: string;
};

const at = '2026-01-01T00:00:00.000Z';

const BOARDS: Board[] = [
  {
    tab: 'deals',
    board: '[data-slot="deal-board"]',
    card: (id) => `[data-slot="deal-card"][data-deal-id="${id}"] [data-slot="deal-budget"]`,
    field: 'stageId',
    seed: async (organizationId) => {
      const [pipeline] = (await rows<Record<string, any>>('Pipeline'))
        .filter((p) => p.isDefault === 1 && p.organizationId === organizationId)
        .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
      const [first] = (await rows<Record<string, any>>('Stage'))
        .filter((s) => s.pipelineId === pipeline.id && s.type === 'OPEN')
        .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
      const id = '00000000-0000-4000-8000-00000000e001';
      await control('rows', {
        table: 'Deal',
        organizationId,
        rows: [{ id, title: 'Через край доски', budget: 3000, budgetCurrency: 'RUB', stageId: first.id, pipelineId: pipeline.id,
          stageChangedAt: new Date().toISOString(), createdAt: at, updatedAt: '2099-01-01T00:00:00.000Z' }],
      });
      return { id, table: 'Deal', column: first.id };
    },
  },
  {
    tab: 'tasks',
    board: '[data-slot="task-board"]',
    card: (id) => `[data-slot="board-card"][data-task-id="${id}"] [data-slot="board-card-title"]`,
    layout: 'norvane.tasks.layout',
    field: 'status',
    seed: async (organizationId) => {
      const id = '00000000-0000-4000-8000-00000000e002';
      await control('rows', {
        table: 'Task',
        organizationId,
        rows: [{ id, title: 'Задача через край', status: 'TODO', priority: 'MEDIUM', createdAt: at, updatedAt: '2099-01-01T00:00:00.000Z' }],
      });
      return { id, table: 'Task', column: 'TODO' };
    },
  },
  {
    tab: 'projects',
    board: '[data-slot="project-board"]',
    card: (id) => `[data-slot="project-card"][data-project-id="${id}"] [data-slot="project-card-name"]`,
    layout: 'norvane.projects.layout',
    field: 'status',
    seed: async (organizationId) => {
      const id = '00000000-0000-4000-8000-00000000e003';
      await control('rows', {
        table: 'Project',
        organizationId,
        rows: [{ id, name: 'Проект через край', status: 'ACTIVE', progress: 0, createdAt: at, updatedAt: '2099-01-01T00:00:00.000Z' }],
      });
      return { id, table: 'Project', column: 'ACTIVE' };
    },
  },
];

/** One box of what matches the selector, without scrolling it into view; null while none shows. */
async function boxesOf(selector: string): Promise<Box[]> {
  const layout = await agent.send<Layout>('layout', { selector }).catch(() => null);
  return layout?.boxes ?? [];
}

/** The operations of the backend's write log that changed `field` of the record. */
async function movesOf(table: string, id: string, field: string): Promise<Op[]> {
  const writes = await control<Write[]>('writes');
  return writes
    .flatMap((write) => write.body?.batch ?? write.body?.ops ?? [])
    .filter((op) => (op.table ?? op.type) === table && op.id === id && op.data !== undefined && field in op.data);
}

describe('boards in the desktop host under openbox on a busy machine', () => {
  for (const board of BOARDS) {
    it(`the ${board.tab} board drops a card carried past its edge into the column that came into view`, async () => {
      const { organizationId } = (await login()).user;
      const seeded = await board.seed(organizationId);
      const run = await hostUnderWindowManager(await newHome());
      let burner: { stop: () => void } | null = null;
      try {
        await signInOnPage();
        if (board.layout) await agent.send('setLocalStorage', { key: board.layout, value: 'board' });
        const window = await until('the host window', async () => (await xdotool('search', '--name', '^Norvane CRM$')).stdout.split(/\s+/).find(Boolean));
        await xdotool('windowsize', window, '900', '600');
        await until('the window at 900 × 600', async () => (await agent.send<Layout>('layout', { selector: 'main' })).window.width === 900);
        await until(`the ${board.tab} tab`, async () => agent.send<boolean>('click', { selector: `nav button[data-tab="${board.tab}"]` }));
        const [source] = await until('the card on the board', async () => {
          await agent.send<boolean>('click', { selector: 'button[aria-label="Доска"][aria-pressed="false"]' });
          const found = await boxesOf(board.card(seeded.id));
          return found.length > 0 && found;
        }, 180_000);
        const [scroller] = await boxesOf(board.board);
        const columns = await agent.send<Layout>('layout', { selector: `${board.board} [data-drop-column]` });
        const keys = await Promise.all(
          columns.boxes.map((_, index) => agent.send<string>('attribute', { selector: `${board.board} [data-drop-column]:nth-child(${index + 1} of [data-drop-column])`, key: 'data-drop-column' })),
        );
        const target = keys.at(-1)!;
        const shownRight = Math.min(scroller.right, columns.window.width);
        assert.ok(columns.boxes.at(-1)!.left >= shownRight, `the last column starts out of view (${columns.boxes.at(-1)!.left} ≥ ${shownRight})`);
        assert.notEqual(target, seeded.column);
        const targetSelector = `${board.board} [data-drop-column="${target}"]`;

        await control('writes/clear', {});
        await agent.send('recordDragEvents');
        burner = burnCpu(240);
        await pause(2000);

        // The card is taken and carried to just inside the board's right edge, where the pointer rests.
        const start = { x: Math.round(source.left + 20), y: Math.round((source.top + source.bottom) / 2) };
        const edge = { x: Math.round(shownRight - 16), y: start.y };
        const move = (x: number, y: number) => xdotool('mousemove', '--window', window, String(x), String(y));
        await pressAndCarry(window, start, edge);
        await until('the last column under the resting pointer', async () => {
          const [column] = await boxesOf(targetSelector);
          return column && column.left <= edge.x && edge.x <= column.right;
        }, 120_000);
        // A few small moves inside that column, as a hand does before letting go: on a busy machine the
        // engine then often lets go without handing the page a drop.
        const [column] = await boxesOf(targetSelector);
        for (let step = 1; step <= 4; step += 1) {
          await move(Math.round(Math.max(column.left + 8, edge.x - step * 12)), edge.y);
          await pause(80);
        }
        await pause(300);
        await xdotool('mouseup', '1');

        const keepEvents = async () => writeFile(join(shots, `boards-edge-drop-${board.tab}-events.json`), JSON.stringify(await agent.send<unknown[]>('dragEvents'), null, 1));
        await until('the card in the column that came into view', async () => (await boxesOf(`${targetSelector} ${board.card(seeded.id)}`)).length > 0, 120_000).catch(async (error: Error) => {
          await keepEvents();
          throw error;
        });
        await until('the move at the backend', async () => (await rows<Record<string, any>>(seeded.table)).find((row) => row.id === seeded.id)?.[board.field] === target, 120_000);
        burner.stop();
        burner = null;
        await pause(1500);
        await keepEvents();
        const moves = await movesOf(seeded.table, seeded.id, board.field);
        assert.deepEqual(moves.map((op) => op.data?.[board.field]), [target], 'the backend received the move once');
        assert.deepEqual(agent.pageErrors, []);
      } finally {
        burner?.stop();
        await run.stop();
      }
    });
  }
});
