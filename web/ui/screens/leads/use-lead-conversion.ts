import { useCallback, useRef, useState } from 'react';
import { toastError, toastSuccess } from '../../kit/toast';
import { convertLeadToDeal, type RecordDatabase } from '../../../data/records/leads';
import { getUser } from '../../../data/session/session-store';

/**
 * Conversions in flight, tracked per lead: a lead's button is disabled while its own
 * conversion runs, and a second click on it meanwhile is ignored.
 */
export function useLeadConversion(db: RecordDatabase): { converting: ReadonlySet<string>; convert: (leadId: string) => Promise<void> } {
  const [converting, setConverting] = useState<ReadonlySet<string>>(() => new Set());
  const running = useRef(new Set<string>());

  const convert = useCallback(
    async (leadId: string) => {
      if (running.current.has(leadId)) return;
      running.current.add(leadId);
      setConverting(new Set(running.current));
      try {
        const result = await convertLeadToDeal(db, leadId, getUser());
        toastSuccess(result.alreadyConverted ? 'Лид уже сконвертирован' : 'Лид сконвертирован в сделку');
      } catch (error) {
        console.error('[convert]', error);
        const message = error instanceof Error && error.message !== '' ? error.message : 'Не удалось сконвертировать';
        toastError(message);
      } finally {
        running.current.delete(leadId);
        setConverting(new Set(running.current));
      }
    },
    [db],
  );

  return { converting, convert };
}
