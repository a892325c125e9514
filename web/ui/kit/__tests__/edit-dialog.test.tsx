// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, typeInto, type Rendered } from './render';
import type { EditForm } from '../use-edit-form';

const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));
vi.mock('../toast', () => toasts);

const { EditDialog } = await import('../edit-dialog');
const { UiInput } = await import('../input');
const { useEditForm } = await import('../use-edit-form');
const { ROW_GONE } = await import('../../../shared/row-gone');

type Row = { id: string; name: string };
type Form = { name: string };

const VANISHED = 'Запись удалена на другом устройстве: сохранить изменения нельзя.';

type HarnessProps = { row: Row | null; isLoading: boolean; write: () => Promise<unknown>; ctrlEnterSaves?: boolean };

function Harness({ row, isLoading, write, ctrlEnterSaves }: HarnessProps) {
  const edit = useEditForm<Row, Form>({
    recordId: 'r1',
    open: true,
    row,
    isLoading,
    fromRow: (stored) => ({ name: stored.name }),
    empty: () => ({ name: '' }),
  });
  return (
    <EditDialog
      open
      onOpenChange={onOpenChange}
      slot="record-dialog"
      title="Запись"
      description="Поля записи"
      vanishedNotice={VANISHED}
      edit={edit}
      loadingRows={2}
      canSave={edit.form.name.trim() !== ''}
      onSave={() => ({ write, success: 'Запись обновлена', vanished: 'Запись удалена — изменения не сохранены' })}
      ctrlEnterSaves={ctrlEnterSaves}
    >
      <UiInput id="record-name" value={edit.form.name} onChange={(event) => edit.set({ name: event.target.value })} />
    </EditDialog>
  );
}

const onOpenChange = vi.fn();
let view: Rendered | null = null;

function show(props: HarnessProps) {
  view = render(<Harness {...props} />);
}

afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
  vi.restoreAllMocks();
});

const saveButton = () => buttonByText('Сохранить');
const description = () => document.querySelector('[data-slot="dialog-description"]');
const nameField = () => document.getElementById('record-name') as HTMLInputElement | null;

function ctrlEnter() {
  const target = nameField() ?? document.querySelector('[data-slot="record-dialog"]');
  act(() => {
    target?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true, cancelable: true }));
  });
}

/** A write that runs until the test lets it finish. */
function pendingWrite() {
  let finish: () => void = () => {};
  const write = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
  return { write, finish: () => finish() };
}

describe('EditDialog', () => {
  it('shows the fields under a description read by screen readers only, and cancels through onOpenChange', () => {
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, write: vi.fn() });
    expect(document.querySelector('[data-slot="record-dialog"] h2')?.textContent).toBe('Запись');
    expect(description()?.textContent).toBe('Поля записи');
    expect(description()?.classList.contains('sr-only')).toBe(true);
    expect(nameField()?.value).toBe('Ромашка');
    click(buttonByText('Отмена'));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it.each<[string, Row | null, boolean, string | null]>([
    ['while the row is on its way', null, true, null],
    ['once the row is gone', null, false, VANISHED],
    ['while the required name is blank', { id: 'r1', name: ' ' }, false, null],
  ])('saves nothing %s: the button is disabled and Ctrl+Enter does nothing', async (_case, row, isLoading, notice) => {
    const write = vi.fn(() => Promise.resolve());
    show({ row, isLoading, write });
    expect(saveButton()?.disabled).toBe(true);
    ctrlEnter();
    click(saveButton());
    await settle();
    expect(write).not.toHaveBeenCalled();
    expect(document.querySelector('[data-slot="edit-form-loading"]') !== null).toBe(isLoading);
    expect(nameField() === null).toBe(isLoading);
    if (notice !== null) {
      expect(description()?.textContent).toBe(notice);
      expect(description()?.classList.contains('text-destructive')).toBe(true);
    }
  });

  it('runs one write for repeated Ctrl+Enter and clicks, then reports it and closes', async () => {
    const { write, finish } = pendingWrite();
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, write });
    typeInto(nameField()!, 'Ромашка и К');
    ctrlEnter();
    ctrlEnter();
    click(saveButton());
    expect(write).toHaveBeenCalledTimes(1);
    expect(saveButton()?.disabled).toBe(true);
    expect(onOpenChange).not.toHaveBeenCalled();
    finish();
    await settle();
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Запись обновлена');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ['fails', () => Promise.reject(new Error('disk full')), 'Не удалось сохранить изменения'],
    ['finds its row gone', () => Promise.resolve(ROW_GONE), 'Запись удалена — изменения не сохранены'],
  ])('stays open, with what was typed, when the write %s, and saves again', async (_case, write, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const failing = vi.fn(write);
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, write: failing });
    typeInto(nameField()!, 'Ромашка и К');
    ctrlEnter();
    await settle();
    expect(toasts.toastError).toHaveBeenCalledWith(message);
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(nameField()?.value).toBe('Ромашка и К');
    expect(saveButton()?.disabled).toBe(false);
    ctrlEnter();
    await settle();
    expect(failing).toHaveBeenCalledTimes(2);
  });

  it('leaves Ctrl+Enter alone in a dialog without the shortcut, while the button saves', async () => {
    const write = vi.fn(() => Promise.resolve());
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, write, ctrlEnterSaves: false });
    ctrlEnter();
    await settle();
    expect(write).not.toHaveBeenCalled();
    click(saveButton());
    await settle();
    expect(write).toHaveBeenCalledTimes(1);
  });
  it('draws its loading placeholders at the height of the form they stand for, then the form', () => {
    // Only the unfilled form, drawn to be measured, has a height here: jsdom lays nothing out.
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.querySelector('#record-name') ? 300 : 0;
    });
    const write = vi.fn();
    show({ row: null, isLoading: true, write });
    const loading = document.querySelector<HTMLElement>('[data-slot="edit-form-loading"]');
    expect(loading?.style.height).toBe('300px');
    // 36 px bars 12 px apart: six fill 300 px.
    expect(loading?.querySelectorAll('[data-slot="skeleton"]').length).toBe(6);
    expect(nameField()).toBeNull();
    view!.rerender(<Harness row={{ id: 'r1', name: 'Ромашка' }} isLoading={false} write={write} />);
    expect(document.querySelector('[data-slot="edit-form-loading"]')).toBeNull();
    expect(nameField()?.value).toBe('Ромашка');
  });
});

describe('useEditForm checked', () => {
  type Values = { name: string; phone: string };
  const check = (form: Values) => (form.name.trim() === '' ? { ok: false as const, message: 'Введите название' } : { ok: true as const, values: form });

  function Probe({ onEdit }: { onEdit: (edit: EditForm<Row & Values, Values>) => void }) {
    const edit = useEditForm<Row & Values, Values>({
      recordId: 'r1',
      open: true,
      row: { id: 'r1', name: 'Ромашка', phone: '1' },
      isLoading: false,
      fromRow: (stored) => ({ name: stored.name, phone: stored.phone }),
      empty: () => ({ name: '', phone: '' }),
    });
    onEdit(edit);
    return null;
  }

  it('gives the values and only the changed ones, or shows why the form does not read', () => {
    let edit: EditForm<Row & Values, Values> | null = null;
    view = render(<Probe onEdit={(current) => (edit = current)} />);
    act(() => edit!.set({ phone: '2' }));
    expect(edit!.checked(check)).toEqual({ values: { name: 'Ромашка', phone: '2' }, changed: { phone: '2' } });
    expect(toasts.toastError).not.toHaveBeenCalled();
    act(() => edit!.set({ name: ' ' }));
    expect(edit!.checked(check)).toBeNull();
    expect(toasts.toastError).toHaveBeenCalledWith('Введите название');
  });
});
