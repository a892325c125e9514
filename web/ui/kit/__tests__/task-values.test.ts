import { describe, expect, it } from 'vitest';
import {
  dateInputValue,
  localMidnightInDays,
  localMidnightIso,
  localNoonInDays,
  parseInstant,
  todayLocalMidnightIso,
} from '../dates';
import { formatDuration, formatStopwatch } from '../durations';
import { idListHas, parseIdList, serializeIdList } from '../../../shared/id-list';
import {
  TASK_PRIORITY_LABELS,
  TASK_STATUS_LABELS,
  isTaskPriority,
  isTaskStatus,
  taskPriorityLabel,
  taskStatusLabel,
} from '../task-codes';
import { useTimeZone, utcOffsetMinutes } from './time-zone';

type Zone = {
  zone: string;
  offset: number;
  // Local midnight of 10 May 2026 as stored.
  midnight: string;
  // Noon of 11 May 2026 (tomorrow seen from the evening of 10 May).
  noonTomorrow: string;
};

const ZONES: Zone[] = [
  { zone: 'Europe/Moscow', offset: 180, midnight: '2026-05-09T21:00:00.000Z', noonTomorrow: '2026-05-11T09:00:00.000Z' },
  { zone: 'America/Bogota', offset: -300, midnight: '2026-05-10T05:00:00.000Z', noonTomorrow: '2026-05-11T17:00:00.000Z' },
];

describe.each(ZONES)('in $zone', ({ zone, offset, midnight, noonTomorrow }) => {
  useTimeZone(zone);

  it('runs in that zone', () => {
    expect(utcOffsetMinutes('2026-05-10T12:00:00Z')).toBe(offset);
    expect(new Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(zone);
  });

  it('status and priority codes keep their order and labels', () => {
    expect(Object.entries(TASK_STATUS_LABELS)).toEqual([
      ['TODO', 'К выполнению'],
      ['IN_PROGRESS', 'В работе'],
      ['IN_REVIEW', 'На проверке'],
      ['DONE', 'Готово'],
    ]);
    expect(Object.entries(TASK_PRIORITY_LABELS)).toEqual([
      ['LOW', 'Низкий'],
      ['MEDIUM', 'Средний'],
      ['HIGH', 'Высокий'],
      ['URGENT', 'Срочно'],
    ]);
  });

  it.each([
    ['DONE', 'Готово', 'DONE'],
    ['URGENT', 'URGENT', 'Срочно'],
    ['ARCHIVED', 'ARCHIVED', 'ARCHIVED'],
    ['toString', 'toString', 'toString'],
    [null, '—', '—'],
  ])('labels of %j', (code, status, priority) => {
    expect(taskStatusLabel(code)).toBe(status);
    expect(taskPriorityLabel(code)).toBe(priority);
  });

  it('recognises only the codes themselves', () => {
    expect(isTaskStatus('IN_REVIEW')).toBe(true);
    expect(isTaskStatus('done')).toBe(false);
    expect(isTaskStatus('constructor')).toBe(false);
    expect(isTaskPriority('LOW')).toBe(true);
    expect(isTaskPriority(null)).toBe(false);
  });

  it.each([
    ['["b","a"]', ['b', 'a']],
    ['{a,"b"}', ['a', 'b']],
    ['{ "a" , , b }', ['a', 'b']],
    ['u-1', ['u-1']],
    ['  u-1  ', ['u-1']],
    ['[1,2]', ['1', '2']],
    ['["a","",null,{"x":1}]', ['a']],
    ['[', []],
    ['{"a":1}', ['a":1']],
    ['[]', []],
    ['{}', []],
    ['', []],
    [null, []],
    [undefined, []],
    ['"quoted"', ['"quoted"']],
  ])('parseIdList(%j)', (stored, ids) => {
    expect(parseIdList(stored)).toEqual(ids);
  });

  it.each([
    [['b', 'a', 'b', ''], '["a","b"]'],
    [[], '[]'],
    [['B', 'a', 'Z'], '["B","Z","a"]'],
  ])('serializeIdList(%j)', (ids, text) => {
    expect(serializeIdList(ids)).toBe(text);
    expect(parseIdList(text)).toEqual(JSON.parse(text));
  });

  it('tests membership, never a substring', () => {
    expect(idListHas('["u-12","u-3"]', 'u-1')).toBe(false);
    expect(idListHas('["u-12","u-3"]', 'u-3')).toBe(true);
    expect(idListHas('u-12', 'u-1')).toBe(false);
    expect(idListHas('["u-1"]', '')).toBe(false);
  });

  it.each([
    [0, '0 мин', '00:00'],
    [59, '0 мин', '00:59'],
    [65, '1 мин', '01:05'],
    [3600, '1 ч 0 мин', '1:00:00'],
    [3725, '1 ч 2 мин', '1:02:05'],
    [5400, '1 ч 30 мин', '1:30:00'],
    [36_000 + 59, '10 ч 0 мин', '10:00:59'],
    [90.9, '1 мин', '01:30'],
    [-5, '0 мин', '00:00'],
    [Number.NaN, '0 мин', '00:00'],
    [null, '0 мин', '00:00'],
  ])('%s seconds: %j and %j', (seconds, duration, stopwatch) => {
    expect(formatDuration(seconds)).toBe(duration);
    expect(formatStopwatch(seconds)).toBe(stopwatch);
  });

  it('stores a chosen date as local midnight and reads it back as that date', () => {
    expect(localMidnightIso('2026-05-10')).toBe(midnight);
    expect(dateInputValue(midnight)).toBe('2026-05-10');
    // Saving unchanged stores the same text again.
    expect(localMidnightIso(dateInputValue(midnight))).toBe(midnight);
  });

  it.each([
    // The stored deadlines of both zones' midnights, read in this zone.
    ['2026-05-09T21:00:00.000Z', { 'Europe/Moscow': '2026-05-10', 'America/Bogota': '2026-05-09' }],
    ['2026-05-10T05:00:00.000Z', { 'Europe/Moscow': '2026-05-10', 'America/Bogota': '2026-05-10' }],
    ['2026-05-10T02:00:00.000Z', { 'Europe/Moscow': '2026-05-10', 'America/Bogota': '2026-05-09' }],
    ['2026-05-10T02:00:00+03:00', { 'Europe/Moscow': '2026-05-10', 'America/Bogota': '2026-05-09' }],
    ['2026-05-10 23:30:00', { 'Europe/Moscow': '2026-05-10', 'America/Bogota': '2026-05-10' }],
  ])('dateInputValue(%j)', (stored, byZone) => {
    expect(dateInputValue(stored)).toBe(byZone[zone as keyof typeof byZone]);
  });

  it.each([
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['2026-05-10', '2026-05-10'],
    ['2026-02-30', ''],
    ['soon', ''],
    ['10.05.2026', ''],
    ['2026-05-10T25:00:00Z', ''],
    ['Sun May 10 2026', ''],
  ])('dateInputValue(%j) is %j', (stored, value) => {
    expect(dateInputValue(stored)).toBe(value);
  });

  it.each([[''], [null], ['2026-13-01'], ['2026-5-1'], ['tomorrow'], ['2026-05-10T00:00:00Z']])(
    'localMidnightIso(%j) is null',
    (value) => {
      expect(localMidnightIso(value)).toBeNull();
    },
  );

  it('computes today, noon in n days and midnights from the local calendar', () => {
    const lateEvening = new Date(2026, 4, 10, 23, 30);
    expect(todayLocalMidnightIso(lateEvening)).toBe(midnight);
    expect(localNoonInDays(1, lateEvening)).toBe(noonTomorrow);
    expect(localMidnightInDays(1, lateEvening)).toBe(localMidnightIso('2026-05-11'));
    expect(dateInputValue(localNoonInDays(7, lateEvening))).toBe('2026-05-17');
    expect(dateInputValue(localNoonInDays(0, new Date(2026, 4, 10, 0, 5)))).toBe('2026-05-10');
  });

  it('reads stored instants strictly', () => {
    expect(parseInstant('2026-05-10T05:00:00.000Z')?.toISOString()).toBe('2026-05-10T05:00:00.000Z');
    expect(parseInstant('2026-05-10T08:00:00.5+03:00')?.toISOString()).toBe('2026-05-10T05:00:00.500Z');
    expect(parseInstant('2026-05-10T00:00-0500')?.toISOString()).toBe('2026-05-10T05:00:00.000Z');
    expect(parseInstant('2026-05-10')?.toISOString()).toBe('2026-05-10T00:00:00.000Z');
    expect(parseInstant('2026-05-10T00:00:00')?.toISOString()).toBe(midnight);
    for (const bad of ['', 'x', '2026-05-10T', '2026-02-29T00:00Z', '1715320800000', '2026-05-10T10:00Z junk']) {
      expect(parseInstant(bad)).toBeNull();
    }
  });

  it.each<[string, string | null]>([
    ['2024-02-29T23:59:59.999Z', '2024-02-29T23:59:59.999Z'],
    ['0050-03-01T10:11:12.013Z', '0050-03-01T10:11:12.013Z'],
    [' 2026-05-10T05:00:00.000Z ', '2026-05-10T05:00:00.000Z'],
    ['2026-05-10t05:00:00.000z', '2026-05-10T05:00:00.000Z'],
    ['2026-02-29T00:00:00.000Z', null],
    ['2026-13-01T00:00:00.000Z', null],
    ['2026-01-00T00:00:00.000Z', null],
    ['2026-01-31T24:00:00.000Z', null],
    ['2026-01-31T23:60:00.000Z', null],
    ['2026-01-31T23:59:60.000Z', null],
  ])('reads the stored form %j as %j', (text, instant) => {
    expect(parseInstant(text)?.toISOString() ?? null).toBe(instant);
  });
});

// Neither test zone observes daylight saving time now, so the DST cases run in Berlin and New York.
describe.each([
  {
    zone: 'Europe/Berlin',
    // Clocks go forward on 29 March 2026 and back on 25 October 2026.
    cases: [
      { now: [2026, 2, 28, 23, 30], days: 1, noon: '2026-03-29T10:00:00.000Z' },
      { now: [2026, 2, 28, 23, 30], days: 0, noon: '2026-03-28T11:00:00.000Z' },
      { now: [2026, 2, 25, 9, 0], days: 7, noon: '2026-04-01T10:00:00.000Z' },
      { now: [2026, 9, 24, 23, 30], days: 1, noon: '2026-10-25T11:00:00.000Z' },
    ],
  },
  {
    zone: 'America/New_York',
    // Clocks go forward on 8 March 2026.
    cases: [
      { now: [2026, 2, 7, 23, 30], days: 1, noon: '2026-03-08T16:00:00.000Z' },
      { now: [2026, 2, 7, 23, 30], days: 7, noon: '2026-03-14T16:00:00.000Z' },
    ],
  },
])('localNoonInDays across a daylight-saving change in $zone', ({ zone, cases }) => {
  useTimeZone(zone);

  it.each(cases)('$days days after $now gives $noon', ({ now, days, noon }) => {
    const [year, month, day, hours, minutes] = now;
    expect(localNoonInDays(days, new Date(year, month, day, hours, minutes))).toBe(noon);
  });
});
