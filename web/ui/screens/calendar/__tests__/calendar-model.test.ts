import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import type { CalendarTaskRow } from '../../../../data/records/calendar';
import { calendarGrid, localDateKey, monthStart, placeTasks, priorityDotColor } from '../calendar-model';

const keys = (days: Date[]) => days.map(localDateKey);

describe('the month grid across a daylight-saving change (Europe/Berlin, 29 March 2026)', () => {
  useTimeZone('Europe/Berlin');

  it('starts on the Monday before the first and has 42 local midnights', () => {
    const grid = calendarGrid(new Date(2026, 2, 17, 15, 0));
    expect(grid.days.length).toBe(42);
    expect(localDateKey(grid.start)).toBe('2026-02-23');
    expect(keys(grid.days).slice(33, 37)).toEqual(['2026-03-28', '2026-03-29', '2026-03-30', '2026-03-31']);
    expect(grid.days.every((day) => day.getHours() === 0 && day.getMinutes() === 0)).toBe(true);
    expect(new Set(keys(grid.days)).size).toBe(42);
    expect(localDateKey(grid.days[41])).toBe('2026-04-05');
    // Local midnight six weeks on, one hour short of 42 × 24 h.
    expect(grid.end.toISOString()).toBe('2026-04-05T22:00:00.000Z');
    expect(grid.start.toISOString()).toBe('2026-02-22T23:00:00.000Z');
  });

  it('starts on the first itself when it is a Monday, and moves between months', () => {
    expect(localDateKey(calendarGrid(new Date(2026, 5, 1)).start)).toBe('2026-06-01');
    expect(localDateKey(monthStart(new Date(2026, 0, 31), 1))).toBe('2026-02-01');
    expect(localDateKey(monthStart(new Date(2026, 0, 15), -1))).toBe('2025-12-01');
  });
});

describe('placing tasks', () => {
  useTimeZone('America/Bogota');
  const task = (id: string, fields: Partial<CalendarTaskRow>): CalendarTaskRow => ({
    id,
    title: id,
    status: 'TODO',
    priority: 'MEDIUM',
    dueDate: '2026-03-10T05:00:00.000Z',
    assigneeIds: null,
    ...fields,
  });
  const rows = [
    task('early', { dueDate: '2026-03-10T04:59:00.000Z' }),
    task('mine', { assigneeIds: '["u-1","u-2"]' }),
    task('prefix', { assigneeIds: '["u-10"]' }),
    task('done', { status: 'DONE', assigneeIds: 'u-1' }),
    task('junk', { dueDate: 'скоро' }),
  ];

  it('puts each task on the local day of its deadline and hides done ones', () => {
    const days = placeTasks(rows, { hideDone: true, mineOnly: false, userId: 'u-1' });
    expect([...days.entries()].map(([day, list]) => [day, list.map((t) => t.id)])).toEqual([
      ['2026-03-09', ['early']],
      ['2026-03-10', ['mine', 'prefix']],
    ]);
  });

  it('keeps "mine" to members of the assignee list, never a substring', () => {
    const days = placeTasks(rows, { hideDone: false, mineOnly: true, userId: 'u-1' });
    expect(days.get('2026-03-10')?.map((t) => t.id)).toEqual(['mine', 'done']);
    expect(placeTasks(rows, { hideDone: false, mineOnly: true, userId: '' }).get('2026-03-10')?.length).toBe(3);
  });

  it.each([
    ['URGENT', 'bg-rose-500'],
    ['LOW', 'bg-muted-foreground/40'],
    [null, 'bg-sky-500'],
    ['toString', 'bg-sky-500'],
  ])('colours priority %j as %s', (priority, colour) => {
    expect(priorityDotColor(priority)).toBe(colour);
  });
});
