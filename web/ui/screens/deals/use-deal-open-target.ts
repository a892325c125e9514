import { useCallback, useEffect, useRef } from 'react';
import { readDealClosed, useDealDatabase, type DealView } from '../../../data/records/deals';
import { toastError } from '../../kit/toast';

export type OpenTarget = { id: string; n: number };

export const DEAL_NOT_FOUND = 'Сделка не найдена — возможно, она удалена';

/**
 * Opens a deal on the board: looks up whether it is closed, then hands the view and
 * the id to `onOpen`. A newer request (or the screen's end) drops an older lookup.
 * Returns the opener for requests from inside the screen (the activity dialog).
 */
export function useDealOpener(onOpen: (view: DealView, id: string | null) => void): (id: string) => () => void {
  const db = useDealDatabase();
  const latest = useRef(onOpen);
  useEffect(() => {
    latest.current = onOpen;
  });
  const generation = useRef(0);
  return useCallback((id: string) => {
    const mine = (generation.current += 1);
    const current = () => generation.current === mine;
    readDealClosed(db, id).then(
      (closed) => {
        if (!current()) return;
        if (closed === null) {
          toastError(DEAL_NOT_FOUND);
          latest.current('open', null);
          return;
        }
        latest.current(closed ? 'closed' : 'open', id);
      },
      (error: unknown) => console.error('[deals]', error),
    );
    return () => {
      if (current()) generation.current += 1;
    };
  }, [db]);
}

/** Every new `openTarget` (a new id or counter) opens its deal. */
export function useDealOpenTarget(target: OpenTarget | null, open: (id: string) => () => void): void {
  const id = target?.id ?? null;
  const n = target?.n ?? null;
  useEffect(() => {
    if (!id) return;
    return open(id);
  }, [open, id, n]);
}
