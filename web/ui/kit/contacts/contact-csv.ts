// Contact CSV exchange shared by the contacts tab and a company's panel.
import type { CsvColumn, CsvRecord } from '../../csv/csv-column';
import type { ContactFields } from '../../../data/records/contacts';
import { trimmedOrNull } from '../../../data/records/leads';

export const CONTACTS_CSV_FILE = 'contacts.csv';

export const CONTACT_CSV_FIELDS: readonly CsvColumn[] = [
  { key: 'firstName', label: 'Имя' },
  { key: 'lastName', label: 'Фамилия' },
  { key: 'email', label: 'Email' },
  { key: 'phone', label: 'Телефон' },
  { key: 'position', label: 'Должность' },
];

/** Records with a first name or an e-mail; a missing first name is written "—". */
export function mapImportedContacts(records: readonly CsvRecord[]): Omit<ContactFields, 'companyId'>[] {
  return records.flatMap((record) => {
    const firstName = trimmedOrNull(record.firstName);
    const email = trimmedOrNull(record.email);
    if (firstName === null && email === null) return [];
    return [
      {
        firstName: firstName ?? '—',
        lastName: trimmedOrNull(record.lastName),
        email,
        phone: trimmedOrNull(record.phone),
        position: trimmedOrNull(record.position),
      },
    ];
  });
}
