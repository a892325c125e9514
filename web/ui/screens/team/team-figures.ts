import { formatMoney } from '../../kit/money';
import { parseUserNumber, readFormNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';
import type { TeamMemberEditRow, TeamMemberValues } from '../../../data/records/team';
import type { FieldSources } from '../../kit/use-edit-form';

const positive = (value: number | null | undefined) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

export function rateText(rate: number | null): string {
  return positive(rate) > 0 ? formatMoney(rate, 'RUB') : '—';
}

export function planText(plan: number | null): string {
  return positive(plan) > 0 ? formatMoney(plan, 'RUB') : '—';
}

/** Won this month as a share of the plan, whole percent, not capped; null without a plan or with a sum that is not finite. */
export function planPercent(won: number | null, plan: number | null): number | null {
  const goal = positive(plan);
  if (goal === 0 || (typeof won === 'number' && !Number.isFinite(won))) return null;
  return Math.round(((won ?? 0) / goal) * 100);
}

export type MemberForm = { jobTitle: string; hourlyRate: string; monthlyRevenueGoal: string };

/** The form fields each stored value is read from. */
export const MEMBER_FORM_SOURCES: FieldSources<MemberForm, TeamMemberValues> = {
  jobTitle: ['jobTitle'],
  hourlyRate: ['hourlyRate'],
  monthlyRevenueGoal: ['monthlyRevenueGoal'],
};

export function memberFormFromRow(row: TeamMemberEditRow | null): MemberForm {
  return {
    jobTitle: row?.jobTitle ?? '',
    hourlyRate: row?.hourlyRate === null || row?.hourlyRate === undefined ? '0' : plainNumberText(row.hourlyRate),
    monthlyRevenueGoal: row?.monthlyRevenueGoal === null || row?.monthlyRevenueGoal === undefined ? '0' : plainNumberText(row.monthlyRevenueGoal),
  };
}

/**
 * Empty numbers are 0; a typed number field holding anything else but a number is refused. A field
 * left as `filled` shows it is the stored number (a negative plan synced from elsewhere included).
 */
export function memberFormValues(form: MemberForm, filled: MemberForm | null = null): { ok: true; values: TeamMemberValues } | { ok: false; message: string } {
  const money = (text: string) => parseUserNumber(text, 'money');
  const rate = readFormNumber(form.hourlyRate, filled?.hourlyRate, money);
  if (!rate.ok) return { ok: false, message: `Себестоимость часа: ${rate.message.toLowerCase()}` };
  const goal = readFormNumber(form.monthlyRevenueGoal, filled?.monthlyRevenueGoal, money);
  if (!goal.ok) return { ok: false, message: `Личный план: ${goal.message.toLowerCase()}` };
  const jobTitle = form.jobTitle.trim();
  return { ok: true, values: { jobTitle: jobTitle === '' ? null : jobTitle, hourlyRate: rate.value ?? 0, monthlyRevenueGoal: goal.value ?? 0 } };
}
