import type { CsvColumn, CsvRecord } from '../../csv/csv-column';
import type { CompanyFields } from '../../../data/records/companies';
import { trimmedOrNull } from '../../../data/records/leads';

export const COMPANIES_CSV_FILE = 'companies.csv';

export const COMPANY_EXPORT_COLUMNS: readonly CsvColumn[] = [
  { key: 'name', label: 'Название' },
  { key: 'industry', label: 'Отрасль' },
  { key: 'phone', label: 'Телефон' },
  { key: 'website', label: 'Сайт' },
  { key: 'address', label: 'Адрес' },
  { key: 'contacts', label: 'Контактов' },
];

export const COMPANY_IMPORT_FIELDS: readonly CsvColumn[] = COMPANY_EXPORT_COLUMNS.slice(0, 5);

export function mapImportedCompanies(records: readonly CsvRecord[]): CompanyFields[] {
  return records.flatMap((record) => {
    const name = (record.name ?? '').trim();
    if (name === '') return [];
    return [
      {
        name,
        industry: trimmedOrNull(record.industry),
        phone: trimmedOrNull(record.phone),
        website: trimmedOrNull(record.website),
        address: trimmedOrNull(record.address),
      },
    ];
  });
}

