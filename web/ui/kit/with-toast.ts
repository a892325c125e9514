import { ROW_GONE, type RowGone } from '../../shared/row-gone';
import { toastError, toastSuccess } from './toast';

export const SAVE_FAILED_MESSAGE = 'Не удалось сохранить изменения';
export const ROW_GONE_MESSAGE = 'Запись удалена — изменения не сохранены';

export type WithToastOptions = {
  /** Shown on success when not empty. */
  success?: string;
  /** Shown on failure instead of the default text. */
  error?: string;
  /** Shown instead of the success text when the write finds its row gone. */
  vanished?: string;
};

/**
 * Awaits a write and reports it. Yields the write's own value (which may be
 * undefined) on success and null on failure; never rethrows, so callers test
 * `=== null` and a failed write never reaches the start-up error overlay.
 * A write that resolves to ROW_GONE wrote nothing: it shows the vanished notice
 * and yields null, like a failure.
 */
export async function withToast<T>(
  operation: PromiseLike<T> | (() => PromiseLike<T> | T),
  options: WithToastOptions = {},
): Promise<Exclude<T, RowGone> | null> {
  let value: T;
  try {
    value = await (typeof operation === 'function' ? operation() : operation);
  } catch (error) {
    console.error('[save]', error);
    toastError(options.error || SAVE_FAILED_MESSAGE);
    return null;
  }
  if (value === ROW_GONE) {
    toastError(options.vanished || ROW_GONE_MESSAGE);
    return null;
  }
  if (options.success) toastSuccess(options.success);
  return value as Exclude<T, RowGone>;
}
