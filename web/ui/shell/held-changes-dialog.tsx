import { useState } from 'react';
import { discardHeld } from '../../data/database-registry';
import { useDatabase, useHeldChanges } from '../../data/org-database';
import { downloadFile } from '../../shared/download-file';
import { UiButton } from '../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../kit/dialog';
import { withToast } from '../kit/with-toast';
import { HELD_DISCARD, HELD_FILE, HELD_KEEP, HELD_TITLE, heldDescription } from './held-changes-model';

/** Tells the signed-in person that the device keeps another account's unsent changes, one account at a time. */
export function HeldChangesDialog() {
  const database = useDatabase();
  const held = useHeldChanges();
  const [answered, setAnswered] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const current = held.find((changes) => !answered.has(changes.userId)) ?? null;

  const answer = (userId: string) => setAnswered((previous) => new Set(previous).add(userId));

  const handleDiscard = async () => {
    if (!current || busy) return;
    setBusy(true);
    const ops = await withToast(() => discardHeld(database, current.userId));
    setBusy(false);
    if (ops === null) return;
    const file = { account: current.email, savedAt: new Date().toISOString(), ops };
    downloadFile(HELD_FILE, JSON.stringify(file, null, 2), 'application/json;charset=utf-8');
    answer(current.userId);
  };

  return (
    <UiDialog open={current !== null} onOpenChange={(open) => !open && current && answer(current.userId)}>
      <UiDialogContent className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{HELD_TITLE}</UiDialogTitle>
          <UiDialogDescription>{current ? heldDescription(current) : ''}</UiDialogDescription>
        </UiDialogHeader>
        <UiDialogFooter>
          <UiButton variant="outline" disabled={busy} onClick={() => current && answer(current.userId)}>
            {HELD_KEEP}
          </UiButton>
          <UiButton variant="destructive" disabled={busy} onClick={() => void handleDiscard()}>
            {HELD_DISCARD}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
