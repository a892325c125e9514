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

async function chooseFile(name: string, content: string | Uint8Array | File) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]');
  if (!input) throw new Error('no file input');
  const file = content instanceof File ? content : new File([typeof content === 'string' ? content : new Uint8Array(content)], name, { type: 'text/csv' });
  Object.defineProperty(input, 'files', { configurable: true, value: [file] });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle();
}

// "Название;Статус\nПозвонить;TODO" in Windows-1251.
const CP1251 = new Uint8Array([
  0xcd, 0xe0, 0xe7, 0xe2, 0xe0, 0xed, 0xe8, 0xe5, 0x3b, 0xd1, 0xf2, 0xe0, 0xf2, 0xf3, 0xf1, 0x0a,
  0xcf, 0xee, 0xe7, 0xe2, 0xee, 0xed, 0xe8, 0xf2, 0xfc, 0x3b, 0x54, 0x4f, 0x44, 0x4f,
]);

function utf16(text: string, order: 'le' | 'be'): Uint8Array {
  const bytes = new Uint8Array(2 + text.length * 2);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0xfeff, order === 'le');
  for (let i = 0; i < text.length; i += 1) view.setUint16(2 + i * 2, text.charCodeAt(i), order === 'le');
  return bytes;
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

  function show(onImport: (records: CsvRecord[], onProgress: (done: number, total: number) => void) => Promise<number>) {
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
    expect(onImport).toHaveBeenCalledWith(
      [
        { title: 'Позвонить', status: 'TODO', dueDate: '' },
        { title: 'Написать', status: '', dueDate: '' },
      ],
      expect.any(Function),
    );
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
    const slow = {
      name: 'slow.csv',
      size: text.length,
      arrayBuffer: () => new Promise<ArrayBuffer>((resolve) => (deliver = (value) => resolve(new TextEncoder().encode(value).buffer))),
    };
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

  it.each([
    ['a file above 50 MiB', () => oversized(), 'Файл больше 50 МБ: разделите его на части'],
    ['a header of 20,000 columns', () => `${Array.from({ length: 20_000 }, (_, i) => `c${i}`).join(',')}\n1\n`, 'В заголовке больше 200 колонок: оставьте в файле только нужные'],
    ['a row of 1,001 cells', () => `Название\n${'x,'.repeat(1000)}x\n`, 'В строке файла больше 1000 ячеек: проверьте разделитель'],
    ['a CP1251 file', () => CP1251, 'Файл не в кодировке UTF-8: сохраните его как CSV UTF-8 и выберите снова'],
    ['a UTF-16 file without its mark', () => utf16('Название\nA', 'le').subarray(2), 'Файл не в кодировке UTF-8: сохраните его как CSV UTF-8 и выберите снова'],
  ])('refuses %s with its message and stays usable', async (_name, content, message) => {
    const onImport = vi.fn(async (records: CsvRecord[]) => records.length);
    show(onImport);
    await chooseFile('bad.csv', content());
    expect(toast.error).toHaveBeenCalledWith(message, undefined);
    expect(dialogText()).not.toContain('Соответствие колонок');
    expect(document.querySelectorAll('[data-slot="select-trigger"]').length).toBe(0);

    await chooseFile('good.csv', 'Название\nA\n');
    expect(dialogText()).toContain('Файл: good.csv · строк: 1');
    click(buttonByText('Импортировать'));
    await settle();
    expect(onImport).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['UTF-16 LE', utf16('Название;Статус\nПозвонить;TODO\n', 'le')],
    ['UTF-16 BE', utf16('Название;Статус\nПозвонить;TODO\n', 'be')],
    ['UTF-8 with its mark', new TextEncoder().encode('\ufeffНазвание;Статус\nПозвонить;TODO\n')],
    ['UTF-8 without a mark', new TextEncoder().encode('Название;Статус\nПозвонить;TODO\n')],
  ])('reads a %s file', async (_name, bytes) => {
    const onImport = vi.fn(async (records: CsvRecord[]) => records.length);
    show(onImport);
    await chooseFile('tasks.csv', bytes);
    expect(dialogText()).toContain('Файл: tasks.csv · строк: 1');
    click(buttonByText('Импортировать'));
    await settle();
    expect(onImport.mock.calls[0][0]).toEqual([{ title: 'Позвонить', status: 'TODO', dueDate: '' }]);
  });

  it('shows how far a running import is on its button', async () => {
    let progress: (done: number, total: number) => void = () => {};
    let finish: (count: number) => void = () => {};
    show((_records, onProgress) => {
      progress = onProgress;
      return new Promise<number>((resolve) => (finish = resolve));
    });
    await chooseFile('tasks.csv', 'Название\nA\nB\nC\n');
    click(buttonByText('Импортировать'));
    await settle();
    expect(buttonByText('Импорт… 0 %')?.disabled).toBe(true);
    act(() => progress(2, 3));
    expect(buttonByText('Импорт… 66 %')?.disabled).toBe(true);
    await act(async () => finish(3));
    expect(toast.success).toHaveBeenCalledWith('Импортировано: 3', undefined);
  });
});

function oversized(): File {
  const file = new File(['Название\nA\n'], 'big.csv', { type: 'text/csv' });
  Object.defineProperty(file, 'size', { value: 50 * 1024 * 1024 + 1 });
  file.arrayBuffer = () => Promise.reject(new Error('an oversized file is never read'));
  return file;
}
