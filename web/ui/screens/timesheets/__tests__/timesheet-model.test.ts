import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import type { TimeEntryRow } from '../../../../data/records/time-entries';
import {
  capitalizeWords,
  editedSeconds,
  entriesInPeriod,
  formatTimesheetDay,
  groupByDay,
  groupByProject,
  manualEntryStart,
  readMinutes,
  timeEntryDay,
  timeEntryStart,
  timesheetCsvRows,
  timesheetDayHeading,
} from '../timesheet-model';

const entry = (id: string, fields: Partial<TimeEntryRow>): TimeEntryRow => ({
  id,
  durationSeconds: 0,
  description: null,
  startedAt: null,
  createdAt: null,
  taskTitle: null,
  projectName: null,
  ...fields,
});

describe('the day of an entry', () => {
  it.each([
    [{ startedAt: '2026-12-14T12:00:00.000Z', createdAt: '2026-12-20T00:00:00.000Z' }, '2026-12-14T12:00:00.000Z', '2026-12-14'],
    [{ startedAt: null, createdAt: '2026-12-13T23:59:00.000Z' }, '2026-12-13T23:59:00.000Z', '2026-12-13'],
    [{ startedAt: '', createdAt: '2026-12-13T01:00:00.000Z' }, '2026-12-13T01:00:00.000Z', '2026-12-13'],
    [{ startedAt: null, createdAt: null }, '', '—'],
  ])('%o starts at %j on %j', (times, start, day) => {
    expect(timeEntryStart(times)).toBe(start);
    expect(timeEntryDay(times)).toBe(day);
  });

  describe('at UTC+3', () => {
    useTimeZone('Europe/Moscow');
    it('lists a stopwatch entry started at 01:30 local time under the previous (UTC) date', () => {
      const startedAt = new Date(2026, 11, 14, 1, 30).toISOString();
      expect(timeEntryDay({ startedAt, createdAt: null })).toBe('2026-12-13');
    });
  });
});

describe('formatTimesheetDay', () => {
  for (const zone of ['Europe/Moscow', 'America/Bogota']) {
    describe(zone, () => {
      useTimeZone(zone);
      it.each([
        ['2026-12-14', 'пн, 14 декабря'],
        ['2026-03-01', 'вс, 1 марта'],
        ['—', 'Без даты'],
        ['2026-02-30', 'Без даты'],
        ['когда', 'Без даты'],
      ])('writes %j as %j', (day, text) => {
        expect(formatTimesheetDay(day)).toBe(text);
      });
    });
  }

  it('capitalises every word of a heading', () => {
    expect(capitalizeWords('пн, 14 декабря')).toBe('Пн, 14 Декабря');
    expect(capitalizeWords('Без даты')).toBe('Без Даты');
  });

  it.each([
    ['2026-12-14', 'Пн, 14 Декабря'],
    ['—', 'Без даты'],
    ['когда', 'Без даты'],
  ])('heads the group of %j with %j', (day, heading) => {
    expect(timesheetDayHeading(day)).toBe(heading);
  });
});

describe('summary', () => {
  const NOW = Date.parse('2026-12-15T10:00:00.000Z');
  const rows = [
    entry('new', { startedAt: '2026-12-15T09:00:00.000Z', durationSeconds: 3 * 3600, projectName: 'A', taskTitle: 'Задача, с запятой' }),
    entry('edge', { startedAt: '2026-12-08T10:00:00.000Z', durationSeconds: 1800, projectName: 'B' }),
    entry('old', { startedAt: '2026-12-08T09:59:59.999Z', durationSeconds: 7200, projectName: 'B' }),
    entry('junk', { startedAt: 'вчера', durationSeconds: 3600 }),
    entry('none', { durationSeconds: null }),
  ];

  it('keeps entries from the bound on, and unreadable starts in every period', () => {
    expect(entriesInPeriod(rows, '7', NOW).map((e) => e.id)).toEqual(['new', 'edge', 'junk', 'none']);
    expect(entriesInPeriod(rows, 'all', NOW).map((e) => e.id)).toEqual(['new', 'edge', 'old', 'junk', 'none']);
  });

  it('groups days newest first with "—" last and subtotals', () => {
    const groups = groupByDay([rows[4], rows[0], rows[1], rows[2]]);
    expect(groups.map((g) => [g.day, g.seconds, g.entries.map((e) => e.id)])).toEqual([
      ['2026-12-15', 10800, ['new']],
      ['2026-12-08', 9000, ['edge', 'old']],
      ['—', 0, ['none']],
    ]);
  });

  it('groups projects by seconds with shares: 3 h on A and 1 h without a project give 75 % and 25 %', () => {
    const groups = groupByProject([entry('a', { projectName: 'A', durationSeconds: 3 * 3600 }), entry('b', { durationSeconds: 3600 })]);
    expect(groups).toEqual([
      { name: 'A', seconds: 10800, share: 75 },
      { name: 'Без проекта', seconds: 3600, share: 25 },
    ]);
  });

  it('keeps first-seen order for equal sums and gives 0 % when the total is 0', () => {
    const groups = groupByProject([entry('a', { projectName: 'X' }), entry('b', { projectName: 'Y' })]);
    expect(groups.map((g) => [g.name, g.share])).toEqual([
      ['X', 0],
      ['Y', 0],
    ]);
  });

  it('writes CSV rows with hours to two decimals', () => {
    expect(timesheetCsvRows([rows[1], rows[4]])).toEqual([
      { date: '2026-12-08', task: '', project: 'B', hours: '0.50', description: '' },
      { date: '—', task: '', project: '', hours: '0.00', description: '' },
    ]);
  });
});

describe('entry fields', () => {
  it.each([
    ['', 1, null, null],
    ['abc', 1, null, 'Введите число'],
    ['0', 1, null, null],
    ['0,4', 1, null, null],
    ['0', 0, 0, null],
    ['-1', 0, null, 'Введите число не меньше 0'],
    ['29,6', 1, 30, null],
    ['5256000', 1, 5256000, null],
    ['5256001', 1, null, 'Введите число не больше 5 256 000'],
    ['100000000000000000000', 0, null, 'Введите число не больше 5 256 000'],
  ])('minutes %j (min %d) read as %j with the message %j', (text, min, minutes, message) => {
    const read = readMinutes(text, min);
    expect(read.ok ? read.minutes : null).toBe(minutes);
    expect(read.ok ? null : read.message?.replace(/[\u00a0\u202f]/g, ' ') ?? null).toBe(message);
  });

  it.each([
    [20, '0', 20],
    [95, '2', 95],
    [95, '3', 180],
    [95, '0', 0],
    [null, '0', 0],
    [95, '', null],
  ])('an entry of %j seconds with minutes %j stores %j', (stored, text, seconds) => {
    expect(editedSeconds(stored, text)).toBe(seconds);
  });

  it('starts a manual entry at noon UTC of its date and refuses an empty date', () => {
    expect(manualEntryStart('2026-12-14')).toBe('2026-12-14T12:00:00.000Z');
    expect(manualEntryStart('')).toBeNull();
  });
});
