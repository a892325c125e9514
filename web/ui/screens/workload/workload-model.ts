// Planned hours per person against a weekly capacity.
import { parseIdList } from '../../../shared/id-list';
import type { WorkloadTaskRow, WorkloadUserRow } from '../../../data/records/workload';

export const WEEKLY_CAPACITY_HOURS = 40;
export const UNASSIGNED_KEY = '__unassigned__';

export type WorkloadBucket = {
  key: string;
  name: string;
  plannedHours: number;
  openCount: number;
  unestimatedCount: number;
  tasks: WorkloadTaskRow[];
};

export const personName = (user: Pick<WorkloadUserRow, 'name' | 'email'>) => user.name || user.email || 'Без имени';

const estimate = (task: WorkloadTaskRow) =>
  typeof task.estimateHours === 'number' && Number.isFinite(task.estimateHours) ? task.estimateHours : 0;

/**
 * One bucket per person with open tasks (each assignee gets a task's full hours, once per task),
 * unassigned tasks last. A parent task counts no hours of its own: its subtasks carry them.
 */
export function workloadBuckets(users: readonly WorkloadUserRow[], tasks: readonly WorkloadTaskRow[]): WorkloadBucket[] {
  const names = new Map(users.map((user) => [user.id, personName(user)]));
  const buckets = new Map<string, WorkloadBucket>();
  const bucketOf = (key: string, name: string) => {
    let bucket = buckets.get(key);
    if (!bucket) {
      bucket = { key, name, plannedHours: 0, openCount: 0, unestimatedCount: 0, tasks: [] };
      buckets.set(key, bucket);
    }
    return bucket;
  };
  // Thousands of tasks share a few dozen assignee lists: each distinct list is read once (its
  // buckets are made on its first task, as they would be without the cache).
  const targetsOf = new Map<string | null, WorkloadBucket[]>();
  for (const task of tasks) {
    const parent = task.hasSubtasks > 0;
    const hours = parent ? 0 : estimate(task);
    const unestimated = !parent && hours === 0;
    let targets = targetsOf.get(task.assigneeIds);
    if (targets === undefined) {
      const people = [...new Set(parseIdList(task.assigneeIds))];
      targets =
        people.length === 0
          ? [bucketOf(UNASSIGNED_KEY, 'Без исполнителя')]
          : people.map((id) => bucketOf(id, names.get(id) ?? 'Бывший сотрудник'));
      targetsOf.set(task.assigneeIds, targets);
    }
    for (const bucket of targets) {
      bucket.plannedHours += hours;
      bucket.openCount += 1;
      if (unestimated) bucket.unestimatedCount += 1;
      bucket.tasks.push(task);
    }
  }
  const all = [...buckets.values()];
  const people = all.filter((bucket) => bucket.key !== UNASSIGNED_KEY).sort((a, b) => b.plannedHours - a.plannedHours);
  const unassigned = buckets.get(UNASSIGNED_KEY);
  return unassigned ? [...people, unassigned] : people;
}

export const loadRatio = (bucket: Pick<WorkloadBucket, 'plannedHours'>) => bucket.plannedHours / WEEKLY_CAPACITY_HOURS;

/** Bar colour: rose above capacity, amber above 80 %, emerald otherwise. */
export function loadColor(ratio: number): string {
  if (ratio > 1) return 'bg-rose-500';
  if (ratio > 0.8) return 'bg-amber-500';
  return 'bg-emerald-500';
}

/** The bar's width in percent: rounded and capped at 100. */
export const loadBarPercent = (ratio: number) => Math.min(100, Math.round(ratio * 100));

export const hoursText = (hours: number) => `${Math.round(hours * 10) / 10} ч`;

/** "14 дек." for a deadline in the local zone; "" for text that is no date. */
export function shortDeadline(date: Date | null): string {
  if (!date) return '';
  try {
    return new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'short' }).format(date);
  } catch {
    return '';
  }
}
