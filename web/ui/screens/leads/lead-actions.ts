// The screen's writes, each reporting its own failure; components call these.
import { withToast } from '../../kit/with-toast';
import {
  bulkDeleteLeads,
  bulkSetLeadStatus,
  deleteLead,
  insertImportedLeads,
  setLeadStatus,
  type RecordDatabase,
} from '../../../data/records/leads';
import type { CsvImportProgress, CsvRecord } from '../../csv/csv-column';
import { mapImportedLeads } from './lead-csv';
import { withLargePageCache } from '../../../data/database/page-cache';

const nowIso = () => new Date().toISOString();

/** The row's status select: no success toast, but a failure is still reported. */
export async function changeLeadStatus(db: RecordDatabase, id: string, status: string): Promise<void> {
  await withToast(() => setLeadStatus(db, id, status, nowIso()));
}

export async function bulkChangeLeadStatus(db: RecordDatabase, ids: readonly string[], status: string): Promise<void> {
  await withToast(() => bulkSetLeadStatus(db, ids, status, nowIso()), { success: `Обновлено: ${ids.length}` });
}

export async function bulkDeleteSelectedLeads(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  await withToast(() => bulkDeleteLeads(db, ids), { success: `Удалено лидов: ${ids.length}` });
}

export async function deleteOneLead(db: RecordDatabase, id: string): Promise<void> {
  await withToast(() => deleteLead(db, id), { success: 'Лид удалён' });
}

/** Rejects on failure: the import dialog reports it. */
export function importLeads(db: RecordDatabase, records: readonly CsvRecord[], onProgress?: CsvImportProgress): Promise<number> {
  const rows = mapImportedLeads(records);
  return withLargePageCache(db, () => insertImportedLeads(db, rows, nowIso(), { onProgress }));
}
