import { beforeEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_PIPELINE_SQL,
  PIPELINES_LIST_SQL,
  STAGE_EDITOR_SQL,
  createPipeline,
  defaultPipelineFromRows,
  makeDefaultPipeline,
  moveStage,
  nextStageOrder,
} from '../pipelines';
import { DEFAULT_PIPELINE_STAGES_SQL } from '../automations';
import { BOARD_STAGES_SQL } from '../deals-sql';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

type PipelineRow = [id: string, isDefault: number, order: number];
type StageRow = [id: string, pipelineId: string, order: number];

async function seed(pipelines: PipelineRow[], stages: StageRow[]): Promise<void> {
  for (const [id, isDefault, order] of pipelines) {
    await db.execute('INSERT INTO "Pipeline" (id, name, isDefault, "order", organizationId) VALUES (?, ?, ?, ?, ?)', [id, id, isDefault, order, 'org']);
  }
  for (const [id, pipelineId, order] of stages) {
    await db.execute('INSERT INTO "Stage" (id, name, "order", type, pipelineId) VALUES (?, ?, ?, ?, ?)', [id, id, order, 'OPEN', pipelineId]);
  }
}

describe('the default pipeline', () => {
  it.each<[string, PipelineRow[], StageRow[], { pipelineId: string; stageId: string | null } | null]>([
    ['the one marked default', [['a', 0, 0], ['b', 1, 1]], [['a1', 'a', 0], ['b1', 'b', 0]], { pipelineId: 'b', stageId: 'b1' }],
    ['of two marked default, the lower order', [['a', 1, 2], ['b', 1, 1]], [['a1', 'a', 0], ['b1', 'b', 0]], { pipelineId: 'b', stageId: 'b1' }],
    ['of two with one order, the lower id', [['b', 1, 1], ['a', 1, 1]], [['a1', 'a', 0], ['b1', 'b', 0]], { pipelineId: 'a', stageId: 'a1' }],
    ['its own first stage, not another pipeline\'s', [['a', 0, 0], ['b', 1, 1]], [['a0', 'a', -1], ['b2', 'b', 2], ['b1', 'b', 1]], { pipelineId: 'b', stageId: 'b1' }],
    ['without stages', [['b', 1, 0]], [['a1', 'a', 0]], { pipelineId: 'b', stageId: null }],
    ['none when no pipeline is marked default', [['a', 0, 0]], [['a1', 'a', 0]], null],
  ])('%s', async (_, pipelines, stages, expected) => {
    await seed(pipelines, stages);
    const found = defaultPipelineFromRows(await db.getAll(DEFAULT_PIPELINE_SQL));
    expect(found && { pipelineId: found.pipelineId, stageId: found.stageId }).toEqual(expected);
    // The board's columns and the automation rule dialog's stage list follow the same pipeline.
    const own = stages.filter(([, pipelineId]) => pipelineId === expected?.pipelineId).sort((a, b) => a[2] - b[2]).map(([id]) => id);
    const ids = async (sql: string) => (await db.getAll<{ id: string }>(sql)).map((row) => row.id);
    expect(await ids(BOARD_STAGES_SQL)).toEqual(own);
    expect(await ids(DEFAULT_PIPELINE_STAGES_SQL)).toEqual(own);
  });
});

describe('pipelines and their stages', () => {
  const NOW = '2026-05-10T08:00:00.000Z';

  it('creates a pipeline with its first OPEN stage "Новая" in one transaction', async () => {
    await createPipeline(db, { id: 'p1', stageId: 's1', name: 'Продажи', isDefault: true, order: 0, now: NOW });
    expect(db.transactions).toBe(1);
    expect(await db.getAll('SELECT id, name, isDefault, "order", createdAt, updatedAt FROM "Pipeline"')).toEqual([
      { id: 'p1', name: 'Продажи', isDefault: 1, order: 0, createdAt: NOW, updatedAt: NOW },
    ]);
    expect(await db.getAll('SELECT name, color, "order", type, probability, organizationId, pipelineId FROM "Stage"')).toEqual([
      { name: 'Новая', color: '#94a3b8', order: 0, type: 'OPEN', probability: 0, organizationId: null, pipelineId: 'p1' },
    ]);
  });

  it('leaves exactly one default, rewriting every pipeline\'s updatedAt', async () => {
    await seed([['a', 1, 0], ['b', 1, 1], ['c', 0, 2]], []);
    await makeDefaultPipeline(db, 'c', NOW);
    expect(await db.getAll('SELECT id, isDefault, updatedAt FROM "Pipeline" ORDER BY id')).toEqual([
      { id: 'a', isDefault: 0, updatedAt: NOW },
      { id: 'b', isDefault: 0, updatedAt: NOW },
      { id: 'c', isDefault: 1, updatedAt: NOW },
    ]);
  });

  it.each<[string, (number | null)[], number]>([
    ['none yet', [], 0],
    ['after 0, 1 and 5', [0, 5, 1], 6],
    ['ignoring missing orders', [null, 2], 3],
  ])('numbers a new stage %s', (_, orders, expected) => {
    expect(nextStageOrder(orders.map((order) => ({ order })))).toBe(expected);
  });

  it.each<[string, StageRow[], number, -1 | 1, string[]]>([
    ['swaps two distinct orders', [['x', 'p', 0], ['y', 'p', 4], ['z', 'p', 9]], 1, -1, ['y', 'x', 'z']],
    ['renumbers when the neighbours share an order', [['x', 'p', 0], ['y', 'p', 1], ['z', 'p', 1]], 1, 1, ['x', 'z', 'y']],
  ])('moving a stage %s', async (_, stages, index, step, expected) => {
    await seed([['p', 1, 0]], stages);
    const listed = await db.getAll<{ id: string; order: number }>(STAGE_EDITOR_SQL, ['p']);
    await moveStage(db, listed, index, step);
    expect((await db.getAll<{ id: string }>(STAGE_EDITOR_SQL, ['p'])).map((s) => s.id)).toEqual(expected);
    expect(db.transactions).toBe(1);
  });

  it('counts stages and deals per pipeline, the default first', async () => {
    await seed([['a', 0, 0], ['b', 1, 1]], [['a1', 'a', 0], ['a2', 'a', 1], ['b1', 'b', 0]]);
    await db.execute('INSERT INTO "Deal" (id, pipelineId, stageId) VALUES (?, ?, ?)', ['d1', 'a', 'a1']);
    const rows = await db.getAll<{ id: string; stageCount: number; dealCount: number }>(PIPELINES_LIST_SQL);
    expect(rows.map((r) => [r.id, r.stageCount, r.dealCount])).toEqual([['b', 1, 0], ['a', 2, 1]]);
  });
});
