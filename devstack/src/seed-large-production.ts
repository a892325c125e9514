// The large seed's production side: projects, estimated tasks with subtasks and thousands of time
// entries over the last 60 days, for the timesheets and workload benchmarks.
import type { Store } from './store.js';
import { findTable } from './tables.js';

/** Deterministic pseudo-random numbers (mulberry32), so the seed gives the same rows every time. */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function seedLargeProduction(store: Store, orgId: string, userIds: readonly string[], idOf: (key: string) => string): void {
  const rnd = random(117);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rnd() * list.length)]!;
  const now = Date.now();
  const at = (days: number) => new Date(now + days * 86_400_000).toISOString();
  const put = (table: string, key: string, row: Record<string, unknown>) => {
    const id = idOf(`${orgId}:${table}:${key}`);
    store.putRow(findTable(table)!, { ...row, id, organizationId: orgId });
    return id;
  };

  const projects: string[] = [];
  for (let i = 0; i < 300; i++) {
    projects.push(
      put('Project', `bulk:${i}`, {
        name: `Проект №${i + 1}`,
        status: pick(['ACTIVE', 'ACTIVE', 'ON_HOLD', 'COMPLETED', 'ARCHIVED']),
        progress: Math.floor(rnd() * 100),
        dueDate: `${at(Math.floor(rnd() * 120) - 30).slice(0, 10)}T00:00:00.000Z`,
        budget: Math.round(rnd() * 500_000),
        budgetCurrency: 'RUB',
        budgetOriginal: null,
        createdAt: at(-rnd() * 300),
        updatedAt: at(-rnd() * 10),
      }),
    );
  }

  const tasks: string[] = [];
  for (let i = 0; i < 1500; i++) {
    const parent = put('Task', `production:${i}`, {
      title: `Работа №${i + 1}`,
      status: pick(['TODO', 'IN_PROGRESS', 'IN_REVIEW', 'DONE']),
      priority: pick(['LOW', 'MEDIUM', 'HIGH', 'URGENT']),
      estimateHours: pick([null, 2, 4, 8, 16]),
      dueDate: at(Math.floor(rnd() * 40) - 10),
      projectId: pick(projects),
      assigneeIds: JSON.stringify([...new Set([pick(userIds), pick(userIds)])].sort()),
      createdAt: at(-rnd() * 200),
      updatedAt: at(-rnd() * 20),
    });
    tasks.push(parent);
    if (i % 3 === 0) {
      for (let j = 0; j < 2; j++) {
        tasks.push(
          put('Task', `production:${i}:${j}`, {
            title: `Часть ${j + 1} работы №${i + 1}`,
            status: pick(['TODO', 'IN_PROGRESS', 'DONE']),
            priority: 'MEDIUM',
            estimateHours: pick([1, 2, 3]),
            parentId: parent,
            projectId: null,
            assigneeIds: JSON.stringify([pick(userIds)]),
            createdAt: at(-rnd() * 200),
            updatedAt: at(-rnd() * 20),
          }),
        );
      }
    }
  }

  for (let i = 0; i < 9000; i++) {
    const started = now - rnd() * 60 * 86_400_000;
    const seconds = Math.round(300 + rnd() * 4 * 3600);
    put('TimeLog', `bulk:${i}`, {
      description: i % 4 === 0 ? `Работа над задачей ${i}` : null,
      durationSeconds: seconds,
      startedAt: new Date(started).toISOString(),
      endedAt: new Date(started + seconds * 1000).toISOString(),
      isManual: i % 5 === 0 ? 1 : 0,
      taskId: pick(tasks),
      userId: pick(userIds),
      createdAt: new Date(started + seconds * 1000).toISOString(),
      updatedAt: new Date(started + seconds * 1000).toISOString(),
    });
  }
}
