import { toast } from 'sonner';
import { downloadFile } from '../../shared/download-file';
import {
  REFUSED_ACTION,
  REFUSED_FILE,
  REFUSED_FILE_TYPE,
  refusalToastDescription,
  refusalToastTitle,
  refusedFileText,
  type RefusedEntry,
} from './refused-upload';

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

export type RefusalToast = {
  title: string;
  description: string;
  /** The refused changes of this toast, for its file. */
  entries: readonly RefusedEntry[];
  /** Called once the toast has gone (closed or timed out). */
  onGone: () => void;
};

/**
 * Refusals within 15 s of the first one update one toast, so a run of refused edits never piles
 * toasts over the screen. A toast the user closed, or that timed out, stays closed for the rest
 * of the 15 s; the changes are listed in the settings all the same.
 */
export function createRefusalReporter(show: (toast: RefusalToast) => void, now: () => number = Date.now) {
  let windowStart: number | null = null;
  let entries: RefusedEntry[] = [];
  let shown = false;
  return (refused: readonly RefusedEntry[]): void => {
    if (refused.length === 0) return;
    const at = now();
    if (windowStart === null || at - windowStart >= TOAST_INTERVAL_MS) {
      windowStart = at;
      entries = [];
      shown = true;
    }
    entries = [...entries, ...refused];
    if (!shown) return;
    const mine = entries;
    show({
      title: refusalToastTitle(mine.length),
      description: refusalToastDescription(mine[0]!),
      entries: mine,
      onGone: () => {
        if (entries === mine) shown = false;
      },
    });
  };
}

const REFUSAL_TOAST_ID = 'norvane-upload-refusal';

export const reportUploadRefusal: (refused: readonly RefusedEntry[]) => void = createRefusalReporter((shown) => {
  toast.error(shown.title, {
    id: REFUSAL_TOAST_ID,
    description: shown.description,
    onDismiss: shown.onGone,
    onAutoClose: shown.onGone,
    action: {
      label: REFUSED_ACTION,
      onClick: () => downloadFile(REFUSED_FILE, refusedFileText(shown.entries, new Date().toISOString()), REFUSED_FILE_TYPE),
    },
  });
});
