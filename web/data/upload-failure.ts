import { toast } from 'sonner';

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
