// The screen's writes, each reporting its own failure; components call these.
import { toastError, toastSuccess } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { bulkDeleteCompanies, deleteCompany, insertCompany, insertImportedCompanies } from '../../../data/records/companies';
import { deleteContact, insertContact, insertImportedContacts } from '../../../data/records/contacts';
import { trimmedOrNull, type RecordDatabase } from '../../../data/records/leads';
import type { CsvImportProgress, CsvRecord } from '../../csv/csv-column';
import { mapImportedContacts } from '../../kit/contacts/contact-csv';
import { mapImportedCompanies } from './company-csv';
import { withLargePageCache } from '../../../data/database/page-cache';

const nowIso = () => new Date().toISOString();
const newId = () => crypto.randomUUID();

/** Resolves to whether the company was added; a failure has its own toast and keeps the text. */
export async function addCompany(db: RecordDatabase, name: string): Promise<boolean> {
  const trimmed = name.trim();
  if (trimmed === '') return false;
  try {
    await insertCompany(db, { id: newId(), name: trimmed, now: nowIso() });
  } catch (error) {
    console.error('[companies]', error);
    toastError('Не удалось добавить компанию');
    return false;
  }
  toastSuccess('Компания добавлена');
  return true;
}

export async function deleteOneCompany(db: RecordDatabase, id: string): Promise<void> {
  await withToast(() => deleteCompany(db, id), { success: 'Компания удалена' });
}

export async function bulkDeleteSelectedCompanies(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  await withToast(() => bulkDeleteCompanies(db, ids), { success: `Удалено компаний: ${ids.length}` });
}

/** Rejects on failure: the import dialog reports it. */
export function importCompanies(db: RecordDatabase, records: readonly CsvRecord[], onProgress?: CsvImportProgress): Promise<number> {
  const rows = mapImportedCompanies(records);
  return withLargePageCache(db, () => insertImportedCompanies(db, rows, nowIso(), { onProgress }));
}

export type CompanyTarget = { companyId: string; organizationId: string | null };

/** The panel's quick add: the whole typed name as first name. Resolves to whether it was added. */
export async function quickAddCompanyContact(db: RecordDatabase, target: CompanyTarget, name: string, email: string): Promise<boolean> {
  const firstName = name.trim();
  if (firstName === '') return false;
  const written = await withToast(
    () =>
      insertContact(db, {
        id: newId(),
        firstName,
        lastName: null,
        email: trimmedOrNull(email),
        phone: null,
        position: null,
        ...target,
        now: nowIso(),
      }),
    { success: 'Контакт добавлен' },
  );
  return written !== null;
}

export async function deleteCompanyContact(db: RecordDatabase, id: string): Promise<void> {
  await withToast(() => deleteContact(db, id), { success: 'Контакт удалён' });
}

export function importCompanyContacts(
  db: RecordDatabase,
  target: CompanyTarget,
  records: readonly CsvRecord[],
  onProgress?: CsvImportProgress,
): Promise<number> {
  const rows = mapImportedContacts(records);
  return withLargePageCache(db, () => insertImportedContacts(db, rows, target, nowIso(), { onProgress }));
}
