// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, typeInto, type Rendered } from './render';
import { EditDialog } from '../edit-dialog';
import { UiInput } from '../input';
import { useEditForm } from '../use-edit-form';

type Row = { id: string; name: string };
type Form = { name: string };

const VANISHED = 'Запись удалена на другом устройстве: сохранить изменения нельзя.';

type HarnessProps = { row: Row | null; isLoading: boolean; onSave: () => Promise<void>; ctrlEnterSaves?: boolean };

function Harness({ row, isLoading, onSave, ctrlEnterSaves }: HarnessProps) {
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
      onSave={onSave}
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

/** A save that runs until the test lets it finish. */
function pendingSave() {
  let finish: () => void = () => {};
  const save = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
  return { save, finish: () => finish() };
}

describe('EditDialog', () => {
  it('shows the fields under a description read by screen readers only, and cancels through onOpenChange', () => {
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, onSave: vi.fn() });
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
    const onSave = vi.fn(() => Promise.resolve());
    show({ row, isLoading, onSave });
    expect(saveButton()?.disabled).toBe(true);
    ctrlEnter();
    click(saveButton());
    await settle();
    expect(onSave).not.toHaveBeenCalled();
    expect(document.querySelector('[data-slot="edit-form-loading"]') !== null).toBe(isLoading);
    expect(nameField() === null).toBe(isLoading);
    if (notice !== null) {
      expect(description()?.textContent).toBe(notice);
      expect(description()?.classList.contains('text-destructive')).toBe(true);
    }
  });

  it('runs one save for repeated Ctrl+Enter and clicks, and allows the next once it is done', async () => {
    const { save, finish } = pendingSave();
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, onSave: save });
    ctrlEnter();
    ctrlEnter();
    click(saveButton());
    expect(save).toHaveBeenCalledTimes(1);
    expect(saveButton()?.disabled).toBe(true);
    finish();
    await settle();
    expect(saveButton()?.disabled).toBe(false);
    typeInto(nameField()!, 'Ромашка и К');
    ctrlEnter();
    expect(save).toHaveBeenCalledTimes(2);
  });

  it('leaves Ctrl+Enter alone in a dialog without the shortcut, while the button saves', async () => {
    const onSave = vi.fn(() => Promise.resolve());
    show({ row: { id: 'r1', name: 'Ромашка' }, isLoading: false, onSave, ctrlEnterSaves: false });
    ctrlEnter();
    await settle();
    expect(onSave).not.toHaveBeenCalled();
    click(saveButton());
    await settle();
    expect(onSave).toHaveBeenCalledTimes(1);
  });
});
