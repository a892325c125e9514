import { describe, expect, it } from 'vitest';
import { defaultPipelineFromRows } from '../../../data/records/pipelines';
import { buildQuickCreate, type QuickCreateInput } from '../quick-create-model';

const base: QuickCreateInput = {
  mode: 'task',
  title: '  Позвонить  ',
  second: '',
  id: 'id-1',
  now: '2026-05-10T09:00:00.000Z',
  pipeline: { pipelineId: 'p1', organizationId: 'org1', stageId: 's1' },
  userId: 'u1',
};

describe('buildQuickCreate', () => {
  it('writes a task with TODO and MEDIUM', () => {
    const result = buildQuickCreate(base);
    expect(result).toEqual({
      statement: {
        sql: expect.stringContaining('INSERT INTO "Task"'),
        params: ['id-1', 'Позвонить', 'TODO', 'MEDIUM', base.now, base.now],
      },
    });
  });

  it('writes a lead with a blank e-mail as NULL', () => {
    const blank = buildQuickCreate({ ...base, mode: 'lead', second: '  ' });
    const given = buildQuickCreate({ ...base, mode: 'lead', second: ' a@b.ru ' });
    expect('statement' in blank && blank.statement.params).toEqual(['id-1', 'Позвонить', null, 'OTHER', 'NEW', base.now, base.now]);
    expect('statement' in given && given.statement.params[2]).toBe('a@b.ru');
  });

  it.each([
    ['', null],
    ['  ', null],
    ['1\u00a0500', 1500],
  ])('stores the budget %j as %s', (second, budget) => {
    const result = buildQuickCreate({ ...base, mode: 'deal', second });
    expect('statement' in result && result.statement.params.slice(2, 4)).toEqual([budget, budget]);
  });

  it('writes a deal into the default pipeline and its first stage', () => {
    const result = buildQuickCreate({ ...base, mode: 'deal', second: '1 500,50' });
    expect('statement' in result && result.statement.params).toEqual([
      'id-1', 'Позвонить', 1500.5, 1500.5, 'RUB', base.now, 'org1', 'p1', 's1', 'u1', base.now, base.now,
    ]);
  });

  it.each<[string, Partial<QuickCreateInput>, string]>([
    ['no pipeline', { pipeline: null }, 'Нет воронки по умолчанию'],
    ['no stage', { pipeline: { pipelineId: 'p1', organizationId: 'o', stageId: null } }, 'Нет воронки по умолчанию'],
    ['no user', { userId: null }, 'Нет воронки по умолчанию'],
    ['12abc budget', { second: '12abc' }, 'Введите число'],
    ['1,000,000 budget', { second: '1,000,000' }, 'Введите число'],
  ])('refuses a deal with %s', (_name, change, error) => {
    expect(buildQuickCreate({ ...base, mode: 'deal', ...change })).toEqual({ error });
  });

  it.each([
    [[{ pipelineId: 'p', organizationId: 'o', stageId: 's' }], { pipelineId: 'p', organizationId: 'o', stageId: 's' }],
    [[{ pipelineId: 'p', organizationId: null, stageId: null }], { pipelineId: 'p', organizationId: null, stageId: null }],
    [[], null],
    [undefined, null],
  ])('reads the default pipeline row %j', (rows, expected) => {
    expect(defaultPipelineFromRows(rows)).toEqual(expected);
  });
});
