import { useEffect, useRef } from 'react';
import { recordExists, useRecordDatabase, type RecordTable } from '../../data/records/leads';
import { toastError } from './toast';

export type OpenRequest = { id: string; n: number };

/**
 * Runs `onOpen` for every new request to open a record (a new id or counter) whose row
 * exists; a record that is gone gets the short notice instead of an empty panel.
 */
export function useOpenRequest(target: OpenRequest | null, table: RecordTable, missingNotice: string, onOpen: (id: string) => void): void {
  const db = useRecordDatabase();
  const latest = useRef(onOpen);
  useEffect(() => {
    latest.current = onOpen;
  });
  const id = target?.id ?? null;
  const n = target?.n ?? null;
  useEffect(() => {
    if (!id) return;
    let live = true;
    recordExists(db, table, id).then(
      (exists) => {
        if (!live) return;
        if (exists) latest.current(id);
        else toastError(missingNotice);
      },
      () => {
        if (live) latest.current(id);
      },
    );
    return () => {
      live = false;
    };
  }, [db, table, missingNotice, id, n]);
}
