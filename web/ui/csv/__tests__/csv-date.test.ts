import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../kit/__tests__/time-zone';
import { parseCsvDate } from '../csv-date';

describe.each([
  { zone: 'Europe/Moscow', localEvening: '2026-05-10T17:30:00.000Z' },
  { zone: 'America/Bogota', localEvening: '2026-05-11T01:30:00.000Z' },
])('parseCsvDate in $zone', ({ zone, localEvening }) => {
  useTimeZone(zone);

  it.each([
    ['2026-05-10', '2026-05-10T00:00:00.000Z'],
    ['10.05.2026', '2026-05-10T00:00:00.000Z'],
    ['1.5.2026', '2026-05-01T00:00:00.000Z'],
    [' 2026-05-10T08:15:00Z ', '2026-05-10T08:15:00.000Z'],
    ['2026-05-10T08:15:00+03:00', '2026-05-10T05:15:00.000Z'],
    ['', null],
    [null, null],
    ['31.02.2026', null],
    ['2026-02-30', null],
    ['05/10/2026', null],
    ['10 мая 2026', null],
    ['May 10, 2026', null],
    ['2026', null],
    ['завтра', null],
  ])('%j gives %j', (cell, stored) => {
    expect(parseCsvDate(cell)).toBe(stored);
  });

  it('reads a date-time without a zone as local time', () => {
    expect(parseCsvDate('2026-05-10T20:30')).toBe(localEvening);
    expect(zone).toBe(process.env.TZ);
  });
});
