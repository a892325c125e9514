import { beforeEach, describe, expect, it } from 'vitest';
import { TEAM_MEMBERS_SQL, monthStartIso, type TeamMemberRow } from '../team';
import { insertRows } from '../../__tests__/admin-tables';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

const MONTH = '2026-03-01T00:00:00.000Z';

describe('team members', () => {
  it('puts switched-off users last and sorts the rest by name in any case', async () => {
    await insertRows(db, 'User', [
      { id: 'u1', name: 'яков', isActive: 1 },
      { id: 'u2', name: 'Борис', isActive: 0 },
      { id: 'u3', name: 'Анна', isActive: null },
      { id: 'u4', name: 'boris', isActive: 1 },
      { id: 'u5', name: 'Alice', isActive: 0 },
    ]);
    const rows = await db.getAll<TeamMemberRow>(TEAM_MEMBERS_SQL, [MONTH]);
    expect(rows.map((row) => row.name)).toEqual(['boris', 'Анна', 'яков', 'Alice', 'Борис']);
  });

  it('counts this month’s won deals in roubles, a missing currency included', async () => {
    await insertRows(db, 'User', [{ id: 'u1', name: 'A', isActive: 1 }, { id: 'u2', name: 'B', isActive: 1 }]);
    await insertRows(db, 'Deal', [
      { id: 'd1', ownerId: 'u1', budget: 100_000, budgetCurrency: 'RUB', wonAt: '2026-03-02T10:00:00.000Z' },
      { id: 'd2', ownerId: 'u1', budget: 50_000, budgetCurrency: null, wonAt: MONTH },
      { id: 'd3', ownerId: 'u1', budget: 9_000, budgetCurrency: 'USD', wonAt: '2026-03-05T10:00:00.000Z' },
      { id: 'd4', ownerId: 'u1', budget: 7_000, budgetCurrency: 'RUB', wonAt: '2026-02-28T20:59:59.999Z' },
      { id: 'd5', ownerId: 'u1', budget: 3_000, budgetCurrency: 'RUB', wonAt: null },
      { id: 'd6', ownerId: 'u2', budget: 1, budgetCurrency: 'RUB', wonAt: '2026-03-03T00:00:00.000Z' },
    ]);
    const rows = await db.getAll<TeamMemberRow>(TEAM_MEMBERS_SQL, [MONTH]);
    expect(rows.map((row) => [row.id, row.wonThisMonth])).toEqual([
      ['u1', 150_000],
      ['u2', 1],
    ]);
  });

  it('starts the month at local midnight of the first day', () => {
    const start = new Date(monthStartIso(new Date(2026, 2, 31, 23, 59)));
    expect([start.getFullYear(), start.getMonth(), start.getDate(), start.getHours(), start.getMinutes()]).toEqual([2026, 2, 1, 0, 0]);
  });
});
