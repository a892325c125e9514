// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, typeInto, type Rendered } from './render';
import type { EditForm } from '../use-edit-form';

const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));
vi.mock('../toast', () => toasts);

const { EditDialog } = await import('../edit-dialog');
const { UiInput } = await import('../input');
const { UiDateField } = await import('../date-field');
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

describe('EditDialog with a date field', () => {
  type DatedRow = { id: string; due: string };
  const saved = vi.fn();

  function Dated({ due }: { due: string }) {
    const edit = useEditForm<DatedRow, { due: string }>({
      recordId: 'r1',
      open: true,
      row: { id: 'r1', due },
      isLoading: false,
      fromRow: (stored) => ({ due: stored.due }),
      empty: () => ({ due: '' }),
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
        loadingRows={1}
        onSave={() => ({ write: () => Promise.resolve(saved(edit.form.due)), success: 'Запись обновлена' })}
      >
        <UiDateField id="record-due" value={edit.form.due} onChange={(value) => edit.set({ due: value })} />
        <UiInput id="record-name" />
      </EditDialog>
    );
  }

  const dueField = () => document.getElementById('record-due') as HTMLInputElement;
  const message = () => document.querySelector('[data-slot="date-field-error"]')?.textContent ?? null;

  it.each([
    { case: 'typed over with a date that does not exist', steps: ['31.02.2026'], shown: 'Такой даты нет' },
    { case: 'emptied, then mistyped', steps: ['', '12.13.2026'], shown: 'Такой даты нет' },
    { case: 'half a date', steps: ['15.03.20'], shown: 'Введите дату в виде дд.мм.гггг' },
    { case: 'no date at all', steps: ['', 'abc'], shown: 'Введите дату в виде дд.мм.гггг' },
  ])('refuses a save $case, by the button and by Ctrl+Enter, with the field’s message', async ({ steps, shown }) => {
    view = render(<Dated due="2026-03-01" />);
    for (const step of steps) typeInto(dueField(), step);
    ctrlEnter();
    await settle();
    expect(message()).toBe(shown);
    expect(document.activeElement).toBe(dueField());
    click(saveButton());
    await settle();
    expect(saved).not.toHaveBeenCalled();
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(dueField().value).toBe(steps.at(-1));
    expect(saveButton()?.disabled).toBe(false);
  });

  it.each([
    ['a date typed over the stored one', '17.04.2026', '2026-04-17'],
    ['the field emptied, which is no date', '', ''],
  ])('saves %s at once, without leaving the field', async (_case, typed, stored) => {
    view = render(<Dated due="2026-03-01" />);
    typeInto(dueField(), typed);
    ctrlEnter();
    await settle();
    expect(saved).toHaveBeenCalledWith(stored);
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Запись обновлена');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('saves again once the text is a date again', async () => {
    view = render(<Dated due="2026-03-01" />);
    typeInto(dueField(), '31.02.2026');
    click(saveButton());
    await settle();
    typeInto(dueField(), '28.02.2026');
    click(saveButton());
    await settle();
    expect(saved.mock.calls).toEqual([['2026-02-28']]);
  });
});

describe('useEditForm checked', () => {
  type Values = { name: string; phone: string };
  const check = (form: Values) => (form.name.trim() === '' ? { ok: false as const, message: 'Введите название' } : { ok: true as const, values: form });

  const STORED = { id: 'r1', name: 'Ромашка', phone: '1' };

  function Probe({ onEdit, row = STORED }: { onEdit: (edit: EditForm<Row & Values, Values>) => void; row?: Row & Values }) {
    const edit = useEditForm<Row & Values, Values>({
      recordId: 'r1',
      open: true,
      row,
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
    expect(edit!.checked(check, { name: ['name'], phone: ['phone'] })).toEqual({ values: { name: 'Ромашка', phone: '2' }, changed: { phone: '2' } });
    expect(toasts.toastError).not.toHaveBeenCalled();
    act(() => edit!.set({ name: ' ' }));
    expect(edit!.checked(check, { name: ['name'], phone: ['phone'] })).toBeNull();
    expect(toasts.toastError).toHaveBeenCalledWith('Введите название');
  });

  it('compares field by field when the row it was filled from does not read back', () => {
    let edit: EditForm<Row & Values, Values> | null = null;
    // Synced with a blank required name: the filled form fails the dialog's own check.
    const blank = { ...STORED, name: '' };
    view = render(<Probe row={blank} onEdit={(current) => (edit = current)} />);
    act(() => edit!.set({ name: 'Ромашка' }));
    expect(edit!.checked(check, { name: ['name'], phone: ['phone'] })).toEqual({ values: { name: 'Ромашка', phone: '1' }, changed: { name: 'Ромашка' } });
  });
});
