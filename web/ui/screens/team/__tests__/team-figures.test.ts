import { describe, expect, it } from 'vitest';
import { memberFormValues, planPercent, planText, rateText } from '../team-figures';

const plain = (text: string) => text.replace(/\u00a0/g, ' ');

describe('team figures', () => {
  it.each([
    [150_000, 100_000, 150],
    [0, 100_000, 0],
    [33_333, 100_000, 33],
    [50, 0, null],
    [50, null, null],
    [Number.POSITIVE_INFINITY, 100_000, null],
  ])('won %s of plan %s is %s%', (won, plan, expected) => {
    expect(planPercent(won, plan)).toBe(expected);
  });

  it('shows a dash for no rate or plan', () => {
    expect([rateText(null), rateText(0), planText(null), plain(planText(100_000))]).toEqual(['—', '—', '—', '100 000 RUB']);
  });

  it.each([
    [{ jobTitle: '  ', hourlyRate: '', monthlyRevenueGoal: '0' }, { ok: true, values: { jobTitle: null, hourlyRate: 0, monthlyRevenueGoal: 0 } }],
    [{ jobTitle: ' PM ', hourlyRate: '1 500', monthlyRevenueGoal: '200000,5' }, { ok: true, values: { jobTitle: 'PM', hourlyRate: 1500, monthlyRevenueGoal: 200000.5 } }],
    [{ jobTitle: '', hourlyRate: 'abc', monthlyRevenueGoal: '0' }, { ok: false, message: 'Себестоимость часа: введите число' }],
    [{ jobTitle: '', hourlyRate: '1', monthlyRevenueGoal: '1e6' }, { ok: false, message: 'Личный план: введите число' }],
    [{ jobTitle: '', hourlyRate: '-100', monthlyRevenueGoal: '0' }, { ok: false, message: 'Себестоимость часа: введите число не меньше 0' }],
  ])('reads the dialog %j', (form, expected) => {
    expect(memberFormValues(form)).toEqual(expected);
  });
});
