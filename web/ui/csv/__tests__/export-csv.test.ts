// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildCsvText, escapeCsvCell, exportCsv } from '../export-csv';
import { parseCsv } from '../parse-csv';

describe('escapeCsvCell', () => {
  it.each([
    [null, ''],
    [undefined, ''],
    ['', ''],
    ['plain', 'plain'],
    [0, '0'],
    [12.5, '12.5'],
    [1e21, '1e+21'],
    ['a;b', '"a;b"'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['only\rcr', 'only\rcr'],
    ['+79161234567', '+79161234567'],
    ['=SUM(A1)', '=SUM(A1)'],
  ])('%j gives %j', (value, cell) => {
    expect(escapeCsvCell(value)).toBe(cell);
  });
});

describe('buildCsvText', () => {
  const columns = [
    { key: 'title', label: 'Название' },
    { key: 'budget', label: 'Бюджет, ₽' },
  ];

  it('writes the mark, the header and the rows with a comma and no final line feed', () => {
    const text = buildCsvText(columns, [
      { title: 'Сделка; первая', budget: 1500 },
      { title: 'Вторая', budget: null },
    ]);
    expect(text).toBe('\ufeffНазвание,"Бюджет, ₽"\n"Сделка; первая",1500\nВторая,');
  });

  it('writes the header and one line feed for no rows', () => {
    expect(buildCsvText(columns, [])).toBe('\ufeffНазвание,"Бюджет, ₽"\n');
  });

  it('reads back as written', () => {
    const rows = [{ title: 'a "b"\nc', budget: '+7 916' }];
    expect(parseCsv(buildCsvText(columns, rows))).toEqual([
      ['Название', 'Бюджет, ₽'],
      ['a "b"\nc', '+7 916'],
    ]);
  });
});

describe('exportCsv', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('offers the file as a download and releases the link and the address', async () => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return 'blob:csv-1';
    });
    URL.revokeObjectURL = vi.fn();
    const clicked: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download });
    });

    exportCsv('tasks.csv', [{ key: 'title', label: 'Название' }], [{ title: 'A' }]);

    expect(clicked).toEqual([{ href: 'blob:csv-1', download: 'tasks.csv' }]);
    expect(document.querySelectorAll('a').length).toBe(0);
    expect(blobs[0].type).toBe('text/csv;charset=utf-8');
    const bytes = new Uint8Array(await blobs[0].arrayBuffer());
    expect(new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes)).toBe('\ufeffНазвание\nA');
    vi.runAllTimers();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:csv-1');
  });
});
