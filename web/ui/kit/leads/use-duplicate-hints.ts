import { useEffect, useState } from 'react';
import { emailKey, findDuplicateHints, phoneKey, useRecordDatabase, type DuplicateHint } from '../../../data/records/leads';

export const DUPLICATE_CHECK_DELAY_MS = 350;

const NO_HINTS: DuplicateHint[] = [];

/**
 * Probable duplicates of a lead being typed, 350 ms after the last change of the e-mail or
 * phone; a run that a later change supersedes never shows its result.
 */
export function useDuplicateHints(email: string, phone: string, active: boolean): DuplicateHint[] {
  const db = useRecordDatabase();
  const [result, setResult] = useState<{ key: string; hints: DuplicateHint[] }>({ key: '', hints: NO_HINTS });
  const keys = { email: emailKey(email), phone: phoneKey(phone) };
  const key = active && (keys.email !== null || keys.phone !== null) ? JSON.stringify(keys) : '';

  useEffect(() => {
    if (key === '') return;
    let live = true;
    const timer = setTimeout(() => {
      findDuplicateHints(db, JSON.parse(key) as typeof keys).then(
        (hints) => {
          if (live) setResult({ key, hints });
        },
        () => {
          if (live) setResult({ key, hints: NO_HINTS });
        },
      );
    }, DUPLICATE_CHECK_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // A new keystroke restarts the delay even when it leaves the keys as they were.
  }, [db, key, email, phone]);

  // Hints of other keys are stale: nothing is shown until this key's run answers.
  return key !== '' && result.key === key ? result.hints : NO_HINTS;
}
