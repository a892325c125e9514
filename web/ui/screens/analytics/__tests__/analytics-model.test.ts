import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { formatMoneyCompact } from '../../../kit/money';
import { barPercent, barScale, conversionPercent, formatHoursShort, leadSources, lostReasons, periodStart, revenueByMonth, winRate } from '../analytics-model';

describe('hours', () => {
  it.each([
    [9000, '2.5 ч'],
    [36_000, '10 ч'],
    [35_999, '10.0 ч'],
    [0, '0.0 ч'],
    [null, '0.0 ч'],
    [54_000, '15 ч'],
    [Number.POSITIVE_INFINITY, '—'],
  ])('%s s is %s', (seconds, text) => {
    expect(formatHoursShort(seconds)).toBe(text);
  });
});

describe('bars and rates', () => {
  it('scales to the greatest measure, at least 1', () => {
    expect(barScale([0, 0])).toBe(1);
    expect(barPercent(3, barScale([3, 6]))).toBe(50);
  });

  it('gives 75 % for 3 won and 1 lost, nothing when none is closed', () => {
    expect(winRate(3, 1)).toEqual({ won: 3, lost: 1, percent: 75 });
    expect(winRate(null, 0)).toBeNull();
    expect(conversionPercent(1, 3)).toBe(33);
    expect(conversionPercent(0, 0)).toBe(0);
  });
});

for (const zone of ['Europe/Moscow', 'America/Bogota']) {
  describe(`periods and months in ${zone}`, () => {
    useTimeZone(zone);

    it.each([
      ['month', 4],
      ['quarter', 3],
      ['year', 0],
    ] as const)('%s starts at local midnight of its first day', (period, month) => {
      expect(periodStart(period, new Date(2026, 4, 20, 15))).toBe(new Date(2026, month, 1).toISOString());
    });

    it('counts all data from "0000"', () => {
      expect(periodStart('all', new Date())).toBe('0000');
    });

    it('gathers wins by local month, newest first, six at most, unreadable dates skipped', () => {
      const rows = [1, 2, 3, 4, 5, 6, 7].map((month) => ({ wonAt: new Date(2026, month - 1, 15).toISOString(), cur: 'RUB', budget: month * 1000 }));
      rows.push({ wonAt: new Date(2026, 6, 31, 23, 30).toISOString(), cur: 'USD', budget: 2000 });
      rows.push({ wonAt: 'когда-то', cur: 'RUB', budget: 5 });
      const months = revenueByMonth(rows);
      expect(months.map((month) => month.key)).toEqual(['2026-07', '2026-06', '2026-05', '2026-04', '2026-03', '2026-02']);
      expect(months[0]).toMatchObject({ rubles: 7000, sums: [{ currency: 'RUB', sum: 7000 }, { currency: 'USD', sum: 2000 }] });
      expect(months[0].label).toBe('июль 26 г.');
    });
  });
}

describe('reasons and sources', () => {
  it('merges blank reasons of every kind of white space and keeps the biggest six', () => {
    const rows = [
      { reason: '  ', cnt: 1, s: 100 },
      { reason: null, cnt: 2, s: null },
      { reason: '\u00a0\t', cnt: 1, s: 50 },
      { reason: 'Дорого ', cnt: 3, s: 10 },
      { reason: 'Дорого', cnt: 1, s: 5 },
    ];
    expect(lostReasons(rows)).toEqual([
      { reason: 'Дорого', cnt: 4, rubles: 15 },
      { reason: '— не указана —', cnt: 4, rubles: 150 },
    ]);
    const many = Array.from({ length: 8 }, (_, i) => ({ reason: `r${i}`, cnt: i + 1, s: 0 }));
    expect(lostReasons(many).map((row) => row.reason)).toEqual(['r7', 'r6', 'r5', 'r4', 'r3', 'r2']);
  });

  it('merges blank sources and adds their conversions', () => {
    expect(leadSources([
      { src: ' WEBSITE', cnt: 2, conv: 1 },
      { src: 'WEBSITE', cnt: 1, conv: 0 },
      { src: '', cnt: 1, conv: 0 },
    ])).toEqual([
      { source: 'WEBSITE', cnt: 3, conv: 1 },
      { source: '— не указан —', cnt: 1, conv: 0 },
    ]);
  });
});

describe('sums past what a number holds', () => {
  it('show "—" for a month and a lost reason', () => {
    const wonAt = new Date(2026, 4, 10).toISOString();
    const [month] = revenueByMonth([{ wonAt, cur: 'RUB', budget: 1e308 }, { wonAt, cur: 'RUB', budget: 1e308 }, { wonAt, cur: 'USD', budget: 5 }]);
    expect(formatMoneyCompact(month.sums)).toBe('—');
    const [reason] = lostReasons([{ reason: 'Дорого', cnt: 1, s: Number.POSITIVE_INFINITY }, { reason: 'Дорого', cnt: 1, s: 5 }]);
    expect(formatMoneyCompact([{ currency: 'RUB', sum: reason.rubles }])).toBe('—');
  });
});
