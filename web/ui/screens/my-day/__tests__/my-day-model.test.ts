import { describe, expect, it } from 'vitest';
import type { MyTaskRow } from '../../../../data/records/my-day';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { daysAgo, formatReminderTime, formatTaskDate, myDayBounds, orderMyTasks } from '../my-day-model';

const task = (id: string, dueDate: string | null): MyTaskRow => ({
  id,
  title: id,
  priority: null,
  status: 'TODO',
  dueDate,
  projectName: null,
  assigneeIds: '["u1"]',
});

for (const zone of ['Europe/Moscow', 'America/Bogota']) {
  describe(`my day in ${zone}`, () => {
    useTimeZone(zone);

    it('puts overdue tasks first and keeps the deadline order inside each group', () => {
      const today = new Date(2026, 4, 10).toISOString();
      const noonToday = new Date(2026, 4, 10, 12).toISOString();
      const rows = [task('y2', new Date(2026, 4, 8).toISOString()), task('today', today), task('noon', noonToday), task('y1', new Date(2026, 4, 9).toISOString())];
      expect(orderMyTasks(rows, today).map((row) => [row.id, row.overdue])).toEqual([
        ['y2', true],
        ['y1', true],
        ['today', false],
        ['noon', false],
      ]);
    });

    it('bounds the tasks by local midnight of tomorrow', () => {
      const bounds = myDayBounds(new Date(2026, 4, 10, 23, 30));
      expect(bounds.tomorrow).toBe(new Date(2026, 4, 11).toISOString());
    });

    it('writes dates in the local calendar', () => {
      expect(formatTaskDate(new Date(2026, 11, 14).toISOString())).toBe('14 дек.');
      expect(formatReminderTime(new Date(2026, 11, 14, 9, 5).toISOString())).toBe('14 дек., 09:05');
    });
  });
}

describe('idle days', () => {
  const now = new Date('2026-05-10T12:00:00.000Z');
  it.each([
    ['2026-05-02T12:00:00.000Z', 8],
    ['2026-05-02T12:00:01.000Z', 7],
    [null, 0],
    ['вчера', 0],
  ])('%s is %i days ago', (stored, days) => {
    expect(daysAgo(stored, now)).toBe(days);
  });

  it('shows "—" for a missing or unreadable date', () => {
    expect(formatTaskDate(null)).toBe('—');
    expect(formatReminderTime('2026-13-01')).toBe('—');
  });
});
