// Benchmark steps for the deals board, run inside the page, so the Chromium benchmark and the desktop
// host's test agent time the same code.
import type { LocalDatabase } from '../data/database-registry';
import { moveDealToStage, type DealAuthor } from '../data/records/deals';
import { OPEN_DEALS_SQL } from '../data/records/deals-sql';
import { nextFrame, waitForSelector, watchUntil } from './e2e-board-bench';
import { DEFAULT_PIPELINE_ID_SQL } from '../data/records/pipelines-sql';

const DEALS_ENTRY = 'nav[aria-label="Разделы"] button[data-tab="deals"]';
const CARD = '[data-slot="deal-card"]';
const LIMIT_MS = 120_000;

/** The open deals, and the default pipeline's first two open stages: each move goes from the first to the second. */
export async function benchDealStages(database: LocalDatabase): Promise<{ openDeals: number; from: string; to: string }> {
  const { n: openDeals } = await database.get<{ n: number }>('SELECT COUNT(*) AS n FROM "Deal" WHERE closedAt IS NULL');
  const stages = await database.getAll<{ id: string }>(
    `SELECT id FROM "Stage" WHERE pipelineId = (${DEFAULT_PIPELINE_ID_SQL}) AND COALESCE(type, 'OPEN') NOT IN ('WON', 'LOST') ORDER BY "order", id LIMIT 2`,
  );
  if (stages.length < 2) throw new Error('the default pipeline needs two open stages');
  return { openDeals, from: stages[0].id, to: stages[1].id };
}

/** From the click on the sidebar's deals entry (with the board closed) to the first painted cards. */
export async function benchDealsFirstRender(): Promise<number> {
  const entry = document.querySelector<HTMLElement>(DEALS_ENTRY);
  if (!entry) throw new Error('no deals entry in the sidebar');
  const start = performance.now();
  entry.click();
  await waitForSelector(CARD, LIMIT_MS);
  await nextFrame();
  return performance.now() - start;
}

/** The board's deals query alone, watched as the board watches it: from the watch to its first result. */
export async function benchDealsQueryAlone(database: LocalDatabase): Promise<number> {
  // The board's watch gets the tables it reads from a cache; so does this one.
  const tables = await database.resolveTables(OPEN_DEALS_SQL, []);
  const start = performance.now();
  await watchUntil(database, OPEN_DEALS_SQL, () => true, tables);
  return performance.now() - start;
}

const columnOf = (stageId: string) => `[data-slot="deal-column"][data-stage-id="${CSS.escape(stageId)}"]`;

/**
 * A drop as the page gets it: drag start on the top card of one column, drag over and drop on
 * another, to the painted card there.
 */
export async function benchDealDrop(from: string, to: string): Promise<number> {
  const card = document.querySelector(`${columnOf(from)} ${CARD}`);
  const column = document.querySelector(columnOf(to));
  const id = card?.getAttribute('data-deal-id');
  if (!card || !column || !id) throw new Error('card or column not drawn');
  const data = new DataTransfer();
  card.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
  await nextFrame();
  const start = performance.now();
  column.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
  column.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
  await waitForSelector(`${columnOf(to)} [data-deal-id="${CSS.escape(id)}"]`, LIMIT_MS);
  await nextFrame();
  const elapsed = performance.now() - start;
  card.dispatchEvent(new DragEvent('dragend', { bubbles: true }));
  return elapsed;
}

/**
 * The board's own move of the latest deal of one stage to another, with only a watch of the deals
 * query: from the write to the moved row in a result.
 */
export async function benchDealMoveAlone(database: LocalDatabase, from: string, to: string, author: DealAuthor): Promise<number> {
  const { id } = await database.get<{ id: string }>(
    'SELECT id FROM "Deal" WHERE closedAt IS NULL AND stageId = ? ORDER BY updatedAt DESC, id LIMIT 1',
    [from],
  );
  const tables = await database.resolveTables(OPEN_DEALS_SQL, []);
  let start = 0;
  await watchUntil<{ id: string; stageId: string | null }>(
    database,
    OPEN_DEALS_SQL,
    (rows, index, fail) => {
      if (index > 0) return rows.some((row) => row.id === id && row.stageId === to);
      start = performance.now();
      const now = new Date().toISOString();
      moveDealToStage(database, { dealId: id, stageId: to, activityId: crypto.randomUUID(), author, now }).then(
        (result) => result === 'moved' || fail(new Error(`the deal was not moved: ${result}`)),
        fail,
      );
      return false;
    },
    tables,
  );
  return performance.now() - start;
}
