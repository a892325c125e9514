import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const { toast } = await import('sonner');
const { withToast, SAVE_FAILED_MESSAGE, ROW_GONE_MESSAGE } = await import('../with-toast');
const { ROW_GONE } = await import('../../../shared/row-gone');

describe('withToast', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.clearAllMocks();
    vi.restoreAllMocks();
  });

  it.each([
    { name: 'a result object', value: { rowsAffected: 1 } },
    { name: 'undefined from a write transaction', value: undefined },
    { name: 'zero', value: 0 },
    { name: 'false', value: false },
  ])('yields $name on success, not null', async ({ value }) => {
    await expect(withToast(Promise.resolve(value))).resolves.toBe(value);
    expect(toast.success).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('shows a given success text, and none for an empty one', async () => {
    await withToast(Promise.resolve(1), { success: 'Сохранено' });
    await withToast(Promise.resolve(1), { success: '' });
    expect(toast.success).toHaveBeenCalledTimes(1);
    expect(toast.success).toHaveBeenCalledWith('Сохранено', undefined);
  });

  it.each([
    { name: 'a rejected write', operation: () => Promise.reject(new Error('SQLITE_BUSY')), options: {}, text: SAVE_FAILED_MESSAGE },
    {
      name: 'a block that throws before its first await',
      operation: () => {
        throw new Error('boom');
      },
      options: { success: 'Готово' },
      text: SAVE_FAILED_MESSAGE,
    },
    { name: "the caller's own text", operation: () => Promise.reject(new Error('x')), options: { error: 'Не удалось удалить' }, text: 'Не удалось удалить' },
  ])('yields null for $name, logs it and shows the error toast', async ({ operation, options, text }) => {
    await expect(withToast(operation, options)).resolves.toBeNull();
    expect(toast.error).toHaveBeenCalledWith(text, undefined);
    expect(toast.success).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'the default notice', options: { success: 'Компания обновлена' }, text: ROW_GONE_MESSAGE },
    { name: "the caller's notice", options: { success: 'Оплата записана', vanished: 'Счёт удалён' }, text: 'Счёт удалён' },
  ])('yields null for a write that found its row gone, with $name and no success text', async ({ options, text }) => {
    await expect(withToast(async () => ROW_GONE, options)).resolves.toBeNull();
    expect(toast.error).toHaveBeenCalledWith(text, undefined);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('is exact about the default failure text', () => {
    expect(SAVE_FAILED_MESSAGE).toBe('Не удалось сохранить изменения');
  });
});
