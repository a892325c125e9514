import { beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_PIPELINE_SQL, defaultPipelineFromRows } from '../pipelines';
import { openMemoryDatabase, type MemoryDatabase } from './sqlite-memory';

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
  });
});
