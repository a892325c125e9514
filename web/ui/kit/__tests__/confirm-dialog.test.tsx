// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, type Rendered } from './render';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const { toast } = await import('sonner');
const { ConfirmDialog } = await import('../confirm-dialog');

describe('ConfirmDialog', () => {
  let view: Rendered | null = null;

  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    view?.unmount();
    view = null;
    vi.clearAllMocks();
    vi.restoreAllMocks();
  });

  function show(onConfirm: () => unknown, onOpenChange = vi.fn()) {
    view = render(
      <ConfirmDialog open onOpenChange={onOpenChange} title="Удалить задачу?" description="Действие необратимо." onConfirm={onConfirm} />,
    );
    return onOpenChange;
  }

  it('shows the title, the description and the default buttons', () => {
    show(() => {});
    const dialog = document.querySelector('[role="dialog"]');
    expect(dialog?.querySelector('h2')?.textContent).toBe('Удалить задачу?');
    expect(dialog?.textContent).toContain('Действие необратимо.');
    expect(buttonByText('Отмена')).not.toBeNull();
    expect(buttonByText('Удалить')).not.toBeNull();
  });

  it('closes at once, before an asynchronous action completes', () => {
    let finish: () => void = () => {};
    const onConfirm = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const onOpenChange = show(onConfirm);
    click(buttonByText('Удалить'));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    finish();
  });

  it.each([
    { name: 'a rejected action', onConfirm: () => Promise.reject(new Error('FOREIGN KEY constraint failed')) },
    {
      name: 'an action that throws',
      onConfirm: () => {
        throw new Error('no database');
      },
    },
  ])('catches $name: logs it and shows the error toast', async ({ onConfirm }) => {
    const onOpenChange = show(onConfirm);
    click(buttonByText('Удалить'));
    await settle();
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(console.error).toHaveBeenCalledWith('[confirm]', expect.any(Error));
    expect(toast.error).toHaveBeenCalledWith('Не удалось сохранить изменения', undefined);
  });

  it('cancels without running the action', () => {
    const onConfirm = vi.fn();
    const onOpenChange = show(onConfirm);
    click(buttonByText('Отмена'));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
