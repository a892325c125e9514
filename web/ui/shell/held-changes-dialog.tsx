import { useState } from 'react';
import { useHeldChanges } from '../../data/org-database';
import { UiButton } from '../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../kit/dialog';
import { HELD_ACKNOWLEDGE, HELD_TITLE, heldDescription } from './held-changes-model';

/**
 * Tells the signed-in person that the device keeps another account's unsent changes, one account at
 * a time. They belong to that account: nothing here deletes or exports them.
 */
export function HeldChangesDialog() {
  const held = useHeldChanges();
  const [answered, setAnswered] = useState<ReadonlySet<string>>(new Set());
  const current = held.find((changes) => !answered.has(changes.userId)) ?? null;

  const acknowledge = () => {
    if (current) setAnswered((previous) => new Set(previous).add(current.userId));
  };

  return (
    <UiDialog open={current !== null} onOpenChange={(open) => !open && acknowledge()}>
      <UiDialogContent className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{HELD_TITLE}</UiDialogTitle>
          <UiDialogDescription>{current ? heldDescription(current) : ''}</UiDialogDescription>
        </UiDialogHeader>
        <UiDialogFooter>
          <UiButton onClick={acknowledge}>{HELD_ACKNOWLEDGE}</UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
