import type { ReactNode } from 'react';
import { UiButton } from './button';
import {
  UiDialog,
  UiDialogClose,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogTitle,
} from './dialog';
import { toastError } from './toast';
import { SAVE_FAILED_MESSAGE } from './with-toast';

export type ConfirmDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  /** Runs on confirm; the dialog closes at once, without waiting for it. */
  onConfirm: () => unknown;
  children?: ReactNode;
};

function reportFailure(error: unknown): void {
  console.error('[confirm]', error);
  toastError(SAVE_FAILED_MESSAGE);
}

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  confirmLabel = 'Удалить',
  cancelLabel = 'Отмена',
  onConfirm,
  children,
}: ConfirmDialogProps) {
  const handleConfirm = () => {
    try {
      const result = onConfirm();
      if (result instanceof Promise) result.catch(reportFailure);
    } catch (error) {
      reportFailure(error);
    }
    onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent
        data-slot="confirm-dialog"
        className="max-w-sm"
        {...(description ? {} : { 'aria-describedby': undefined })}
      >
        <UiDialogHeader>
          <UiDialogTitle>{title}</UiDialogTitle>
          {description ? <UiDialogDescription>{description}</UiDialogDescription> : null}
        </UiDialogHeader>
        <UiDialogFooter>
          <UiDialogClose asChild>
            <UiButton variant="outline">{cancelLabel}</UiButton>
          </UiDialogClose>
          <UiButton variant="destructive" onClick={handleConfirm}>
            {confirmLabel}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
      {children}
    </UiDialog>
  );
}
