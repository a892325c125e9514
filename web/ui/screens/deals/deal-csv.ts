// The deals CSV file: export columns, import fields and the mapping of imported rows.
import type { CsvColumn, CsvRecord } from '../../csv/csv-column';
import { currencyCode } from '../../kit/money';
import { INVALID_NUMBER_MESSAGE, parseUserNumber } from '../../kit/numbers';
import type { DealBoardRow, DealStageRow, ImportedDeal } from '../../../data/records/deals';

export const DEALS_CSV_FILE = 'deals.csv';

export const DEAL_EXPORT_COLUMNS: readonly CsvColumn[] = [
  { key: 'title', label: 'Название' },
  { key: 'budget', label: 'Бюджет' },
  { key: 'currency', label: 'Валюта' },
  { key: 'company', label: 'Компания' },
  { key: 'owner', label: 'Ответственный' },
  { key: 'stage', label: 'Стадия' },
];

export const DEAL_IMPORT_FIELDS: readonly CsvColumn[] = [
  { key: 'title', label: 'Название' },
  { key: 'budget', label: 'Бюджет' },
  { key: 'description', label: 'Описание' },
  { key: 'comment', label: 'Комментарий' },
];

export function dealExportRows(deals: readonly DealBoardRow[], stages: readonly DealStageRow[]): Record<string, string>[] {
  const names = new Map(stages.map((stage) => [stage.id, stage.name ?? '']));
  return deals.map((deal) => ({
    title: deal.title ?? '',
    budget: typeof deal.budget === 'number' && Number.isFinite(deal.budget) ? String(deal.budget) : '',
    currency: currencyCode(deal.budgetCurrency),
    company: deal.companyName ?? '',
    owner: deal.ownerName ?? '',
    stage: (deal.stageId && names.get(deal.stageId)) || '',
  }));
}

export type ImportedDealFields = Omit<ImportedDeal, 'id'>;

export type DealImportMapping = { rows: ImportedDealFields[] } | { error: string };

const orNull = (text: string | undefined) => {
  const trimmed = (text ?? '').trim();
  return trimmed === '' ? null : trimmed;
};

/**
 * Rows with a title, in file order. Budgets go through the shared number reader;
 * a budget that is no number stops the whole import with a message naming the deal.
 */
export function mapImportedDeals(records: readonly CsvRecord[]): DealImportMapping {
  const rows: ImportedDealFields[] = [];
  for (const record of records) {
    const title = (record.title ?? '').trim();
    if (title === '') continue;
    const budget = parseUserNumber(record.budget, 'money');
    if (!budget.ok) {
      const shown = (record.budget ?? '').trim();
      const reason = budget.message === INVALID_NUMBER_MESSAGE ? 'не число' : budget.message.toLowerCase();
      return { error: `Бюджет «${shown}» — ${reason} (сделка «${title}»)` };
    }
    rows.push({ title, budget: budget.value, description: orNull(record.description), comment: orNull(record.comment) });
  }
  return { rows };
}
