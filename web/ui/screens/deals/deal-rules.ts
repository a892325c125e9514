// Pure rules of the deals board: time marks, filters, columns and the summary.
import { stageTypeOf, type StageType } from '../../../shared/stage-types';
import { parseInstant } from '../../kit/dates';
import { sumMoneyByCurrency } from '../../kit/money';
import type { DealBoardRow, DealStageRow, DealView } from '../../../data/records/deals';

export const DAY_MS = 86_400_000;
export const STUCK_DAYS = 14;
export const IDLE_BADGE_AFTER_DAYS = 7;

export type StageLookup = ReadonlyMap<string, DealStageRow>;

export function stageLookup(stages: readonly DealStageRow[]): StageLookup {
  return new Map(stages.map((stage) => [stage.id, stage]));
}

/** A deal whose stage is not among the default pipeline's counts as OPEN. */
export function dealStageType(deal: Pick<DealBoardRow, 'stageId'>, stages: StageLookup): StageType {
  const stage = deal.stageId ? stages.get(deal.stageId) : undefined;
  return stage ? stageTypeOf(stage.type) : 'OPEN';
}

/** The weight of the forecast: the stage's probability, 0 when not found. */
export function dealWeight(deal: Pick<DealBoardRow, 'stageId'>, stages: StageLookup): number {
  const probability = deal.stageId ? stages.get(deal.stageId)?.probability : null;
  return typeof probability === 'number' && Number.isFinite(probability) ? probability : 0;
}

function daysSince(stored: string | null, now: number): number | null {
  const instant = parseInstant(stored);
  return instant ? (now - instant.getTime()) / DAY_MS : null;
}

export function isDealStuck(deal: Pick<DealBoardRow, 'stageChangedAt'>, type: StageType, now: number): boolean {
  const days = daysSince(deal.stageChangedAt, now);
  return type === 'OPEN' && days !== null && days >= STUCK_DAYS;
}

/** Whole days since the last stage change; null without a readable date. */
export function idleDays(deal: Pick<DealBoardRow, 'stageChangedAt'>, now: number): number | null {
  const days = daysSince(deal.stageChangedAt, now);
  return days === null ? null : Math.floor(days);
}

/** The end (23:59:59.999 UTC) of the UTC calendar day of the expected close; null when unreadable. */
export function expectedCloseDayEnd(expectedCloseAt: string | null): number | null {
  const instant = parseInstant(expectedCloseAt);
  if (!instant) return null;
  return Date.UTC(instant.getUTCFullYear(), instant.getUTCMonth(), instant.getUTCDate(), 23, 59, 59, 999);
}

export function isDealOverdue(deal: Pick<DealBoardRow, 'expectedCloseAt'>, type: StageType, now: number): boolean {
  const end = expectedCloseDayEnd(deal.expectedCloseAt);
  return type === 'OPEN' && end !== null && end < now;
}

const closeDayFormat = new Intl.DateTimeFormat('ru-RU', { day: '2-digit', month: 'short', timeZone: 'UTC' });

/** "05 мар." for the stored UTC calendar day; null when the text is no date. */
export function expectedCloseText(expectedCloseAt: string | null): string | null {
  const instant = parseInstant(expectedCloseAt);
  return instant ? closeDayFormat.format(instant) : null;
}

export type DealFilters = { search: string; mine: boolean; overdue: boolean; stuck: boolean };

export const INITIAL_DEAL_FILTERS: DealFilters = { search: '', mine: false, overdue: false, stuck: false };

export function filterDeals(
  deals: readonly DealBoardRow[],
  filters: DealFilters,
  stages: StageLookup,
  userId: string | null,
  now: number,
): DealBoardRow[] {
  const query = filters.search.trim().toLowerCase();
  return deals.filter((deal) => {
    if (query !== '') {
      const inTitle = (deal.title ?? '').toLowerCase().includes(query);
      if (!inTitle && !(deal.companyName ?? '').toLowerCase().includes(query)) return false;
    }
    const type = dealStageType(deal, stages);
    if (filters.stuck && !isDealStuck(deal, type, now)) return false;
    if (filters.overdue && !isDealOverdue(deal, type, now)) return false;
    if (filters.mine && (!userId || deal.ownerId !== userId)) return false;
    return true;
  });
}

/** Chip counts over every deal of the view, not only the shown ones. */
export function chipCounts(deals: readonly DealBoardRow[], stages: StageLookup, now: number): ChipCounts {
  let overdue = 0;
  let stuck = 0;
  for (const deal of deals) {
    const type = dealStageType(deal, stages);
    if (isDealOverdue(deal, type, now)) overdue += 1;
    if (isDealStuck(deal, type, now)) stuck += 1;
  }
  return { overdue, stuck };
}

export type ChipCounts = { overdue: number; stuck: number };

/** The overdue and stuck chips stand in the open view while they count at least one deal. */
export function shownChips(view: DealView, counts: ChipCounts): { overdue: boolean; stuck: boolean } {
  return { overdue: view === 'open' && counts.overdue > 0, stuck: view === 'open' && counts.stuck > 0 };
}

/** A chip's filter ends when the chip is hidden; the same object when nothing ends. */
export function endHiddenChips(filters: DealFilters, shown: { overdue: boolean; stuck: boolean }): DealFilters {
  const overdue = filters.overdue && shown.overdue;
  const stuck = filters.stuck && shown.stuck;
  return overdue === filters.overdue && stuck === filters.stuck ? filters : { ...filters, overdue, stuck };
}

/** The view's columns: OPEN stages in the open view, the others in the closed one, in stage order. */
export function viewColumns(stages: readonly DealStageRow[], view: DealView): DealStageRow[] {
  return stages.filter((stage) => (stageTypeOf(stage.type) === 'OPEN') === (view === 'open'));
}

/** The shown deals by column id, in the order they came; deals of no column are left out. */
export function groupDealsByColumn(deals: readonly DealBoardRow[], columns: readonly DealStageRow[]): Map<string, DealBoardRow[]> {
  const groups = new Map<string, DealBoardRow[]>(columns.map((column) => [column.id, []]));
  for (const deal of deals) {
    if (deal.stageId) groups.get(deal.stageId)?.push(deal);
  }
  return groups;
}

export function summaryText(deals: readonly DealBoardRow[], stages: StageLookup, view: DealView): string {
  const head = `${view === 'open' ? 'Открытых' : 'Закрытых'}: ${deals.length} · сумма ${sumMoneyByCurrency(deals)}`;
  if (view !== 'open') return head;
  return `${head} · прогноз ≈ ${sumMoneyByCurrency(deals, (deal) => dealWeight(deal, stages))}`;
}

/** The toast of a drop on a column. */
export function dropSuccessText(column: DealStageRow): string {
  const type = stageTypeOf(column.type);
  if (type === 'WON') return 'Сделка выиграна 🎉';
  if (type === 'LOST') return 'Сделка проиграна';
  return `→ ${column.name ?? ''}`;
}
