// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { buttonByText, click, render, settle, type Rendered } from '../../kit/__tests__/render';
import type { CsvRecord } from '../csv-column';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const { toast } = await import('sonner');
const { CsvImportDialog } = await import('../csv-import-dialog');

const FIELDS = [
  { key: 'title', label: 'Название' },
  { key: 'status', label: 'Статус' },
  { key: 'dueDate', label: 'Дедлайн' },
];

async function chooseFile(name: string, text: string) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]');
  if (!input) throw new Error('no file input');
  Object.defineProperty(input, 'files', { configurable: true, value: [new File([text], name, { type: 'text/csv' })] });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle();
}

const dialogText = () => document.querySelector('[role="dialog"]')?.textContent ?? '';

describe('CsvImportDialog', () => {
  let view: Rendered | null = null;
  let onOpenChange: Mock<(open: boolean) => void>;

  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    onOpenChange = vi.fn<(open: boolean) => void>();
  });
  afterEach(() => {
    view?.unmount();
    view = null;
    vi.clearAllMocks();
    vi.restoreAllMocks();
  });

  function show(onImport: (records: CsvRecord[]) => Promise<number>) {
    view = render(
      <CsvImportDialog open onOpenChange={onOpenChange} title="Импорт задач из CSV" fields={FIELDS} onImport={onImport} />,
    );
  }

  it('reads a semicolon file with a mark, maps the columns and hands every record over', async () => {
    const onImport = vi.fn(async (records: CsvRecord[]) => records.length);
    show(onImport);
    expect(dialogText()).toContain('Выберите CSV-файл. Первая строка — заголовки колонок.');
    expect(buttonByText('Импортировать')?.disabled).toBe(true);

    await chooseFile('tasks.csv', '\ufeffНазвание задачи;;Статус\n Позвонить ;x;TODO\n\nНаписать\n');
    expect(dialogText()).toContain('Файл: tasks.csv · строк: 2');
    expect(dialogText()).toContain('Соответствие колонок');
    const triggers = [...document.querySelectorAll('[data-slot="select-trigger"]')];
    expect(triggers.map((trigger) => [trigger.getAttribute('aria-label'), trigger.textContent])).toEqual([
      ['Название', 'Название задачи'],
      ['Статус', 'Статус'],
      ['Дедлайн', '— не импортировать —'],
    ]);

    click(buttonByText('Импортировать'));
    await settle();
    expect(onImport).toHaveBeenCalledWith([
      { title: 'Позвонить', status: 'TODO', dueDate: '' },
      { title: 'Написать', status: '', dueDate: '' },
    ]);
    expect(toast.success).toHaveBeenCalledWith('Импортировано: 2', undefined);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('keeps import disabled for a file with only a header row', async () => {
    show(async () => 0);
    await chooseFile('empty.csv', 'Название,Статус\n');
    expect(dialogText()).toContain('Файл: empty.csv · строк: 0');
    expect(buttonByText('Импортировать')?.disabled).toBe(true);
  });

  it('says "Файл пуст" for a file of blank lines and resets', async () => {
    show(async () => 0);
    await chooseFile('blank.csv', '\n ; \n\r\n');
    expect(toast.error).toHaveBeenCalledWith('Файл пуст', undefined);
    expect(dialogText()).not.toContain('Соответствие колонок');
  });

  it('stays open with its file and mapping when the handler rejects', async () => {
    show(() => Promise.reject(new Error('Нет воронки по умолчанию')));
    await chooseFile('tasks.csv', 'Название\nA\n');
    click(buttonByText('Импортировать'));
    await settle();
    expect(toast.error).toHaveBeenCalledWith('Не удалось импортировать', undefined);
    expect(console.error).toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(dialogText()).toContain('Файл: tasks.csv · строк: 1');
    expect(buttonByText('Импортировать')?.disabled).toBe(false);
  });

  it('offers an empty header by hand as "Колонка" and its number, and maps an exact "Email" past it', async () => {
    view = render(
      <CsvImportDialog
        open
        onOpenChange={onOpenChange}
        title="Импорт контактов из CSV"
        fields={[{ key: 'email', label: 'Email' }]}
        onImport={async () => 0}
      />,
    );
    await chooseFile('contacts.csv', 'Имя,,Email\nАнна,x,a@x.ru\n');
    const trigger = document.querySelector('[data-slot="select-trigger"]');
    expect(trigger?.textContent).toBe('Email');
    act(() => {
      trigger?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    const options = [...document.querySelectorAll('[role="option"]')].map((option) => option.textContent);
    expect(options).toEqual(['— не импортировать —', 'Имя', 'Колонка 2', 'Email']);
  });

  it('resets when closed by "Отмена"', async () => {
    show(async () => 0);
    await chooseFile('tasks.csv', 'Название\nA\n');
    click(buttonByText('Отмена'));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(dialogText()).not.toContain('Файл: tasks.csv');
  });

  it('starts empty again after the screen closes and reopens it', async () => {
    show(async () => 0);
    await chooseFile('tasks.csv', 'Название\nA\n');
    const props = { onOpenChange, title: 'Импорт задач из CSV', fields: FIELDS, onImport: async () => 0 };
    view?.rerender(<CsvImportDialog open={false} {...props} />);
    view?.rerender(<CsvImportDialog open {...props} />);
    expect(dialogText()).toContain('Выберите CSV-файл.');
    expect(dialogText()).not.toContain('Файл: tasks.csv');
  });

  it.each([
    ['a table', 'Название\nA\n'],
    ['blank lines', '\n\n'],
  ])('drops %s still being read when the dialog is closed', async (_name, text) => {
    show(async () => 0);
    let deliver: (text: string) => void = () => {};
    const slow = { name: 'slow.csv', text: () => new Promise<string>((resolve) => (deliver = resolve)) };
    const input = document.querySelector<HTMLInputElement>('input[type="file"]');
    Object.defineProperty(input, 'files', { configurable: true, value: [slow] });
    await act(async () => {
      input?.dispatchEvent(new Event('change', { bubbles: true }));
    });
    click(buttonByText('Отмена'));
    await act(async () => deliver(text));
    await settle();
    expect(dialogText()).not.toContain('Файл: slow.csv');
    expect(toast.error).not.toHaveBeenCalled();
  });
});
