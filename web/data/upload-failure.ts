import { toast } from 'sonner';
import { downloadFile } from '../shared/download-file';
import { REFUSED_ACTION, REFUSED_FILE, REFUSED_TITLE, refusalDescription, refusalFileText, type UploadRefusal } from './refused-upload';

const TOAST_INTERVAL_MS = 15_000;

export type ShowErrorToast = (title: string, description: string) => void;

/** A refused upload is retried every few seconds; the user hears about it at most every 15 s. */
export function createUploadFailureReporter(show: ShowErrorToast, now: () => number = Date.now) {
  let lastShownAt: number | null = null;
  return (status: number): void => {
    const at = now();
    if (lastShownAt !== null && at - lastShownAt < TOAST_INTERVAL_MS) return;
    lastShownAt = at;
    show(
      'Не удалось синхронизировать изменения',
      `Сервер ответил ${status}. Правки сохранены локально и будут отправлены повторно.`,
    );
  };
}

export const reportUploadFailure: (status: number) => void = createUploadFailureReporter((title, description) => {
  toast.error(title, { description });
});

/**
 * A transaction refused for good leaves the queue; this toast is the only trace the user gets, so
 * it stays until closed and carries the refused operations as a file.
 */
export function reportUploadRefusal(refusal: UploadRefusal): void {
  const refusedAt = new Date().toISOString();
  console.warn('[sync] refused by the backend, dropped from the upload queue:', JSON.stringify(refusal.parts));
  toast.error(REFUSED_TITLE, {
    description: refusalDescription(refusal),
    duration: Infinity,
    closeButton: true,
    action: {
      label: REFUSED_ACTION,
      onClick: () => downloadFile(REFUSED_FILE, refusalFileText(refusal, refusedAt), 'application/json;charset=utf-8'),
    },
  });
}
