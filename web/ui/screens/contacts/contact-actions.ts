// The screen's writes, each reporting its own failure; components call these.
import { withToast } from '../../kit/with-toast';
import { bulkDeleteContacts, deleteContact, insertImportedContacts } from '../../../data/records/contacts';
import type { RecordDatabase } from '../../../data/records/leads';
import { withLargePageCache } from '../../../data/database/page-cache';
import type { CsvImportProgress, CsvRecord } from '../../csv/csv-column';
import { mapImportedContacts } from '../../kit/contacts/contact-csv';

export async function deleteOneContact(db: RecordDatabase, id: string): Promise<void> {
  await withToast(() => deleteContact(db, id), { success: 'Контакт удалён' });
}

export async function bulkDeleteSelectedContacts(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  await withToast(() => bulkDeleteContacts(db, ids), { success: `Удалено контактов: ${ids.length}` });
}

/** Without company or organisation; rejects on failure, which the import dialog reports. */
export function importContacts(db: RecordDatabase, records: readonly CsvRecord[], onProgress?: CsvImportProgress): Promise<number> {
  const rows = mapImportedContacts(records);
  return withLargePageCache(db, () =>
    insertImportedContacts(db, rows, { companyId: null, organizationId: null }, new Date().toISOString(), { onProgress }),
  );
}
