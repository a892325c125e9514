import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { dateInputValue } from '../../../kit/dates';
import { DUE_DATE_SHIFTS, shiftSuccessText, shiftedDueDate } from '../due-date-shifts';
import { isTaskOverdue } from '../task-filters';
import {
  datetimeLocalToIso,
  formatReminderTime,
  presetReminderIds,
  presetRemindAt,
  reminderLeadLabel,
  repeatOptions,
  repeatSelectValue,
  repeatStoredValue,
} from '../task-reminders-model';
import { estimateText, parseEstimateHours, parseManualMinutes } from '../task-numbers';
import { todayLocalMidnightIso } from '../../../kit/dates';

describe('deadline shifts', () => {
  it('offers the three shifts with their toasts', () => {
    expect(DUE_DATE_SHIFTS.map(shiftSuccessText)).toEqual(['Дедлайн: сегодня', 'Дедлайн: завтра', 'Дедлайн: + неделя']);
  });

  describe.each([
    ['Europe/Moscow', '2026-05-10T20:30:00.000Z', ['2026-05-10T09:00:00.000Z', '2026-05-11T09:00:00.000Z', '2026-05-17T09:00:00.000Z']],
    ['America/Bogota', '2026-05-11T04:30:00.000Z', ['2026-05-10T17:00:00.000Z', '2026-05-11T17:00:00.000Z', '2026-05-17T17:00:00.000Z']],
  ])('at 23:30 on 10 May in %s', (zone, clock, expected) => {
    useTimeZone(zone);

    it('shifts to noon of the right local days, and "Завтра" is not overdue tomorrow', () => {
      const now = new Date(clock);
      expect(DUE_DATE_SHIFTS.map((shift) => shiftedDueDate(shift, now))).toEqual(expected);
      const tomorrowNoon = shiftedDueDate(DUE_DATE_SHIFTS[1], now);
      expect(dateInputValue(tomorrowNoon)).toBe('2026-05-11');
      const tomorrowEvening = new Date(now.getTime() + 24 * 3600_000);
      expect(isTaskOverdue({ status: 'TODO', dueDate: tomorrowNoon }, todayLocalMidnightIso(tomorrowEvening))).toBe(false);
    });
  });

  describe('across a daylight-saving change in Europe/Berlin', () => {
    useTimeZone('Europe/Berlin');

    it('keeps noon local on both sides of the change', () => {
      // Saturday 28 March 2026, 23:30 CET; clocks go forward in the night to Sunday.
      const now = new Date('2026-03-28T22:30:00.000Z');
      expect(shiftedDueDate(DUE_DATE_SHIFTS[1], now)).toBe('2026-03-29T10:00:00.000Z');
      expect(shiftedDueDate(DUE_DATE_SHIFTS[0], now)).toBe('2026-03-28T11:00:00.000Z');
      expect(shiftedDueDate(DUE_DATE_SHIFTS[2], now)).toBe('2026-04-04T10:00:00.000Z');
    });
  });
});

describe.each([
  ['Europe/Moscow', '2026-05-09T21:00:00.000Z', '2026-05-08T21:00:00.000Z', '2026-05-09T11:30:00.000Z'],
  ['America/Bogota', '2026-05-10T05:00:00.000Z', '2026-05-09T05:00:00.000Z', '2026-05-09T19:30:00.000Z'],
])('reminders in %s', (zone, midnight10May, midnight9May, at1430on9May) => {
  useTimeZone(zone);

  it('presets count back from a midnight deadline', () => {
    expect(presetRemindAt(midnight10May, 0)).toBe(midnight10May);
    expect(presetRemindAt(midnight10May, 1440)).toBe(midnight9May);
    expect(presetRemindAt(midnight10May, 5)).toBe(new Date(new Date(midnight10May).getTime() - 300_000).toISOString());
  });

  it('shows chosen times in local time and reads the local field', () => {
    expect(formatReminderTime(at1430on9May)).toBe('09.05 14:30');
    expect(datetimeLocalToIso('2026-05-09T14:30')).toBe(at1430on9May);
  });
});

describe('reminder values', () => {
  it.each([
    [null, null],
    ['', null],
    ['not a date', null],
    ['2026-13-01', null],
  ])('a deadline %j gives no preset time', (dueDate, expected) => {
    expect(presetRemindAt(dueDate, 60)).toBe(expected);
  });

  it.each([
    ['', null],
    ['2026-05-09', null],
    ['2026-02-30T10:00', null],
    ['garbage', null],
  ])('field %j gives %j', (value, expected) => {
    expect(datetimeLocalToIso(value)).toBe(expected);
  });

  it.each([
    [0, 'Во время'],
    [5, 'За 5 мин'],
    [60, 'За 1 час'],
    [1440, 'За 1 день'],
    [2880, 'За 2 дня'],
    [4320, 'За 3 дня'],
    [30, 'за 30 мин'],
  ])('lead %i is labelled %j', (minutes, label) => {
    expect(reminderLeadLabel(minutes)).toBe(label);
  });

  it('a time that does not parse shows a dash', () => {
    expect(formatReminderTime('later')).toBe('—');
    expect(formatReminderTime(null)).toBe('—');
  });

  it('maps lead minutes to the later row, ignoring chosen times', () => {
    const map = presetReminderIds([
      { id: 'r1', leadMinutes: 60 },
      { id: 'r2', leadMinutes: null },
      { id: 'r3', leadMinutes: 60 },
      { id: 'r4', leadMinutes: 30 },
    ]);
    expect([...map.entries()]).toEqual([
      [60, 'r3'],
      [30, 'r4'],
    ]);
  });

  it('repeat select values', () => {
    expect(repeatSelectValue(null)).toBe('none');
    expect(repeatSelectValue('DAILY')).toBe('DAILY');
    expect(repeatStoredValue('none')).toBeNull();
    expect(repeatStoredValue('WEEKLY')).toBe('WEEKLY');
    expect(repeatOptions('MONTHLY').map((option) => option.value)).toEqual(['none', 'HOURLY', 'DAILY', 'WEEKLY', 'MONTHLY']);
  });
});

describe('typed numbers', () => {
  it.each([
    ['1.4', { ok: true, minutes: 1 }],
    ['1,6', { ok: true, minutes: 2 }],
    ['90', { ok: true, minutes: 90 }],
    ['0.4', { ok: false }],
    ['0', { ok: false }],
    ['-5', { ok: false }],
    ['', { ok: false }],
    ['Infinity', { ok: false }],
    ['1e400', { ok: false }],
    ['abc', { ok: false }],
  ])('manual minutes %j', (text, expected) => {
    expect(parseManualMinutes(text)).toEqual(expected);
  });

  it.each([
    ['', { ok: true, value: null }],
    ['2.5', { ok: true, value: 2.5 }],
    ['2,5', { ok: true, value: 2.5 }],
    ['0', { ok: true, value: 0 }],
    ['-1', { ok: false, message: 'Оценка не может быть отрицательной' }],
    ['abc', { ok: false, message: 'Введите число' }],
  ])('estimate %j', (text, expected) => {
    expect(parseEstimateHours(text)).toEqual(expected);
  });

  it.each([
    [null, ''],
    [2.5, '2.5'],
    [0, '0'],
    [Number.NaN, ''],
    // Plain digits, which the estimate field reads back.
    [1e21, '1000000000000000000000'],
  ])('estimate %j is shown as %j', (stored, text) => {
    expect(estimateText(stored)).toBe(text);
  });
});
