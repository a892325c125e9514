import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { dashboardBounds, goalProgress, greeting, headerDate, isCloseLate, isTaskOverdue, leadTitle } from '../dashboard-model';

describe('greeting', () => {
  it.each([
    [0, 'Доброй ночи'],
    [5, 'Доброй ночи'],
    [6, 'Доброе утро'],
    [11, 'Доброе утро'],
    [12, 'Добрый день'],
    [17, 'Добрый день'],
    [18, 'Добрый вечер'],
    [23, 'Добрый вечер'],
  ])('at %i h says %s', (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });
});

describe('goal progress', () => {
  it.each([
    [100, 0, null],
    [100, -5, null],
    [100, Number.NaN, null],
    [0, 1000, { percent: 0, reached: false }],
    [505, 1000, { percent: 51, reached: false }],
    [1000, 1000, { percent: 100, reached: true }],
    [2500, 1000, { percent: 100, reached: true }],
    [999.4, 1000, { percent: 100, reached: false }],
    // A revenue summed past what a number holds tells no percent.
    [Number.POSITIVE_INFINITY, 1000, { percent: null, reached: false }],
  ])('revenue %d of goal %d', (revenue, goal, expected) => {
    expect(goalProgress(revenue, goal)).toEqual(expected);
  });
});

for (const zone of ['Europe/Moscow', 'America/Bogota']) {
  describe(`day rules in ${zone}`, () => {
    useTimeZone(zone);

    it('bounds today by local midnight and the month by its first local day', () => {
      const now = new Date(2026, 4, 10, 23, 30);
      const bounds = dashboardBounds(now);
      expect(new Date(bounds.today).getHours()).toBe(0);
      expect(new Date(bounds.today).getDate()).toBe(10);
      expect(new Date(bounds.tomorrow).getDate()).toBe(11);
      expect(new Date(bounds.monthStart).getDate()).toBe(1);
      expect(new Date(bounds.monthStart).getHours()).toBe(0);
      expect(Date.parse(bounds.weekAhead) - Date.parse(bounds.weekAgo)).toBe(14 * 86_400_000);
    });

    it("marks a deadline of yesterday overdue and one of today's midnight due today", () => {
      const today = dashboardBounds(new Date(2026, 4, 10, 9)).today;
      const yesterday = new Date(2026, 4, 9).toISOString();
      expect(isTaskOverdue(today, today)).toBe(false);
      expect(isTaskOverdue(yesterday, today)).toBe(true);
      expect(isTaskOverdue('не дата', today)).toBe(false);
    });
  });
}

describe('expected close', () => {
  const now = new Date('2026-05-10T20:00:00.000Z');
  it.each([
    ['2026-05-09T00:00:00.000Z', true],
    ['2026-05-10T00:00:00.000Z', false],
    ['2026-05-10T23:59:59.999Z', false],
    ['2026-05-11T00:00:00.000Z', false],
    ['мусор', false],
    [null, false],
  ])('%s late: %s', (stored, late) => {
    expect(isCloseLate(stored, now)).toBe(late);
  });

  it('turns late right after the end of the UTC day', () => {
    expect(isCloseLate('2026-05-10T00:00:00.000Z', new Date('2026-05-11T00:00:00.000Z'))).toBe(true);
  });
});

describe('texts', () => {
  it('capitalises every word of the long date', () => {
    expect(headerDate(new Date(2026, 11, 15, 12))).toBe('Вторник, 15 Декабря');
  });

  it.each([
    ['Ольга', 'o@x.ru', 'Ольга'],
    ['  ', 'o@x.ru', 'o@x.ru'],
    [null, null, 'Без имени'],
  ])('lead %s / %s is shown as %s', (name, email, shown) => {
    expect(leadTitle(name, email)).toBe(shown);
  });
});
