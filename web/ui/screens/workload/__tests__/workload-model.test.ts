import { describe, expect, it } from 'vitest';
import type { WorkloadTaskRow } from '../../../../data/records/workload';
import { loadBarPercent, loadColor, loadRatio, workloadBuckets } from '../workload-model';

const task = (id: string, fields: Partial<WorkloadTaskRow>): WorkloadTaskRow => ({
  id,
  title: id,
  status: 'TODO',
  priority: 'MEDIUM',
  dueDate: null,
  estimateHours: null,
  assigneeIds: null,
  hasSubtasks: 0,
  projectName: null,
  ...fields,
});

const users = [
  { id: 'anna', name: 'Анна', email: 'anna@x.ru' },
  { id: 'boris', name: null, email: 'boris@x.ru' },
  { id: 'vera', name: null, email: null },
];

const summary = (buckets: ReturnType<typeof workloadBuckets>) =>
  buckets.map((b) => [b.key, b.name, b.plannedHours, b.openCount, b.unestimatedCount, b.tasks.map((t) => t.id)]);

describe('workload table', () => {
  it('gives each of two assignees the full 8 h, once per task even when listed twice', () => {
    const buckets = workloadBuckets(users, [task('shared', { estimateHours: 8, assigneeIds: '["anna","boris","anna"]' })]);
    expect(summary(buckets)).toEqual([
      ['anna', 'Анна', 8, 1, 0, ['shared']],
      ['boris', 'boris@x.ru', 8, 1, 0, ['shared']],
    ]);
  });

  it('counts every task of a list that many tasks share, for each person on it', () => {
    const buckets = workloadBuckets(users, [
      task('t1', { estimateHours: 2, assigneeIds: '["anna","boris"]' }),
      task('t2', { estimateHours: 3, assigneeIds: '["boris"]' }),
      task('t3', { estimateHours: 4, assigneeIds: '["anna","boris"]' }),
      task('t4', { estimateHours: 1 }),
      task('t5', { estimateHours: 1, assigneeIds: '[]' }),
    ]);
    expect(summary(buckets)).toEqual([
      ['boris', 'boris@x.ru', 9, 3, 0, ['t1', 't2', 't3']],
      ['anna', 'Анна', 6, 2, 0, ['t1', 't3']],
      ['__unassigned__', 'Без исполнителя', 2, 2, 0, ['t4', 't5']],
    ]);
  });

  it('counts a parent with subtasks by its subtasks only and not as unestimated', () => {
    const buckets = workloadBuckets(users, [
      task('parent', { estimateHours: 20, hasSubtasks: 2, assigneeIds: 'anna' }),
      task('sub1', { estimateHours: 3, assigneeIds: '["anna"]' }),
      task('sub2', { estimateHours: 3, assigneeIds: '{anna}' }),
    ]);
    expect(summary(buckets)).toEqual([['anna', 'Анна', 6, 3, 0, ['parent', 'sub1', 'sub2']]]);
  });

  it('orders by hours with ties in creation order, former staff per id, unassigned always last', () => {
    const buckets = workloadBuckets(users, [
      task('u1', { estimateHours: 100 }),
      task('v1', { estimateHours: 2, assigneeIds: 'vera' }),
      task('g1', { estimateHours: 2, assigneeIds: 'gone-1' }),
      task('g2', { estimateHours: 0, assigneeIds: 'gone-2' }),
      task('a1', { estimateHours: 5, assigneeIds: 'anna' }),
    ]);
    expect(summary(buckets)).toEqual([
      ['anna', 'Анна', 5, 1, 0, ['a1']],
      ['vera', 'Без имени', 2, 1, 0, ['v1']],
      ['gone-1', 'Бывший сотрудник', 2, 1, 0, ['g1']],
      ['gone-2', 'Бывший сотрудник', 0, 1, 1, ['g2']],
      ['__unassigned__', 'Без исполнителя', 100, 1, 0, ['u1']],
    ]);
  });

  it.each([
    [32, 'bg-emerald-500', 80, 80],
    [34, 'bg-amber-500', 85, 85],
    [40, 'bg-amber-500', 100, 100],
    [44, 'bg-rose-500', 100, 110],
  ])('shows %d h as %s, bar %d %%, %d %%', (hours, colour, bar, percent) => {
    const ratio = loadRatio({ plannedHours: hours });
    expect(loadColor(ratio)).toBe(colour);
    expect(loadBarPercent(ratio)).toBe(bar);
    expect(Math.round(ratio * 100)).toBe(percent);
  });
});
