import type { CsvColumn, CsvRecord } from '../../csv/csv-column';
import { trimmedOrNull, type ImportedLead } from '../../../data/records/leads';

export const LEADS_CSV_FILE = 'leads.csv';

export const LEAD_EXPORT_COLUMNS: readonly CsvColumn[] = [
  { key: 'name', label: 'Имя' },
  { key: 'email', label: 'Email' },
  { key: 'phone', label: 'Телефон' },
  { key: 'source', label: 'Источник' },
  { key: 'status', label: 'Статус' },
  { key: 'message', label: 'Сообщение' },
  { key: 'score', label: 'Скор' },
];

export const LEAD_IMPORT_FIELDS: readonly CsvColumn[] = [
  { key: 'name', label: 'Имя' },
  { key: 'email', label: 'Email' },
  { key: 'phone', label: 'Телефон' },
  { key: 'message', label: 'Сообщение' },
];

export function mapImportedLeads(records: readonly CsvRecord[]): ImportedLead[] {
  return records.map((record) => ({
    name: trimmedOrNull(record.name),
    email: trimmedOrNull(record.email),
    phone: trimmedOrNull(record.phone),
    message: trimmedOrNull(record.message),
  }));
}
