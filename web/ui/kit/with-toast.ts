import { toastError, toastSuccess } from './toast';

export const SAVE_FAILED_MESSAGE = 'Не удалось сохранить изменения';

export type WithToastOptions = {
  /** Shown on success when not empty. */
  success?: string;
  /** Shown on failure instead of the default text. */
  error?: string;
};

/**
 * Awaits a write and reports it. Yields the write's own value (which may be
 * undefined) on success and null on failure; never rethrows, so callers test
 * `=== null` and a failed write never reaches the start-up error overlay.
 */
export async function withToast<T>(
  operation: PromiseLike<T> | (() => PromiseLike<T> | T),
  options: WithToastOptions = {},
): Promise<T | null> {
  let value: T;
  try {
    value = await (typeof operation === 'function' ? operation() : operation);
  } catch (error) {
    console.error('[save]', error);
    toastError(options.error || SAVE_FAILED_MESSAGE);
    return null;
  }
  if (options.success) toastSuccess(options.success);
  return value;
}
