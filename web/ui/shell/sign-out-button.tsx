import { useState } from 'react';
import { LogOut } from 'lucide-react';
import { useReadUploadQueueCountNow, useUploadQueueCount } from '../../data/org-database';
import { clearSession } from '../../data/session/session-store';
import { UiButton } from '../kit/button';
import {
  UiDialog,
  UiDialogClose,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogTitle,
} from '../kit/dialog';
import { unsentLine } from './held-changes-model';

export type SignOutButtonProps = { email: string | null };

const SECOND_SENTENCE = 'Локальные данные останутся на устройстве, но синхронизация остановится до следующего входа.';

export function SignOutButton({ email }: SignOutButtonProps) {
  const [open, setOpen] = useState(false);
  const unsent = unsentLine(useUploadQueueCount());
  const readQueueNow = useReadUploadQueueCountNow();
  // An edit made just before signing out is counted: the count is read again as the question opens.
  const handleOpen = () => {
    readQueueNow();
    setOpen(true);
  };
  return (
    <>
      <UiButton variant="ghost" size="icon" title="Выйти" aria-label="Выйти" onClick={handleOpen}>
        <LogOut />
      </UiButton>
      <UiDialog open={open} onOpenChange={setOpen}>
        <UiDialogContent className="max-w-sm">
          <UiDialogHeader>
            <UiDialogTitle>Выйти из аккаунта?</UiDialogTitle>
            <UiDialogDescription>{email ? `${email}. ${SECOND_SENTENCE}` : SECOND_SENTENCE}</UiDialogDescription>
            {unsent && (
              <p data-slot="sign-out-unsent" className="text-sm font-medium text-foreground">
                {unsent}
              </p>
            )}
          </UiDialogHeader>
          <UiDialogFooter>
            <UiDialogClose asChild>
              <UiButton variant="outline">Отмена</UiButton>
            </UiDialogClose>
            <UiButton variant="destructive" onClick={() => clearSession()}>
              Выйти
            </UiButton>
          </UiDialogFooter>
        </UiDialogContent>
      </UiDialog>
    </>
  );
}
