import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogHeader, UiDialogTitle } from '../kit/dialog';
import { HotkeyGroups } from '../kit/hotkey-groups';

export type HotkeysDialogProps = { open: boolean; onOpenChange: (open: boolean) => void };

export function HotkeysDialog({ open, onOpenChange }: HotkeysDialogProps) {
  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>Горячие клавиши</UiDialogTitle>
          <UiDialogDescription className="sr-only">Список сочетаний клавиш приложения</UiDialogDescription>
        </UiDialogHeader>
        <HotkeyGroups />
      </UiDialogContent>
    </UiDialog>
  );
}
