// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { unguardCsvFormula } from '../csv-formula';
import { buildCsvRecords } from '../csv-mapping';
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
  ])('%j gives %j', (value, cell) => {
    expect(escapeCsvCell(value)).toBe(cell);
  });
});

const FORMULA_CELLS: [unknown, string][] = [
  ['=SUM(A1)', "'=SUM(A1)"],
  ['=HYPERLINK("http://x.example","Жми")', `"'=HYPERLINK(""http://x.example"",""Жми"")"`],
  ['+cmd|\' /C calc\'!A0', "'+cmd|' /C calc'!A0"],
  ['-2+3', '-2+3'],
  ['-1+cmd', "'-1+cmd"],
  ['@SUM(A1)', "'@SUM(A1)"],
  ['\t=1', "'\t=1"],
  ['\r=1', "'\r=1"],
  ['+7 900 111-22-33', '+7 900 111-22-33'],
  ['+7 (900) 111-22-33', '+7 (900) 111-22-33'],
  ['-12.5', '-12.5'],
  [-12.5, '-12.5'],
  ['-1e-7', '-1e-7'],
  ['+', "'+"],
  ['-', "'-"],
  ['Иван-Петров', 'Иван-Петров'],
  ['a=b', 'a=b'],
  [' =1', ' =1'],
  ["'quoted", "'quoted"],
  ["'=1", "''=1"],
];

describe('formula cells', () => {
  it.each(FORMULA_CELLS)('%j is exported as %j', (value, cell) => {
    expect(escapeCsvCell(value)).toBe(cell);
  });

  it('reads our own export back to the original values', () => {
    // The import trims cells and drops a carriage return outside quotes, whatever the export did.
    const values = FORMULA_CELLS.map(([value]) => String(value)).filter((value) => !/^[\r ]/.test(value));
    const fields = [{ key: 'value', label: 'Значение' }];
    const [, ...rows] = parseCsv(buildCsvText(fields, values.map((value) => ({ value }))));
    const records = buildCsvRecords(rows, fields, { value: '0' });
    expect(records.map((record) => record.value)).toEqual(values);
  });

  it.each([
    ["'=1", '=1'],
    ["'+7 900", "'+7 900"],
    ["'-12.5", "'-12.5"],
    ["'text", "'text"],
    ["''=1", "'=1"],
  ])('unguards %j to %j', (cell, value) => {
    expect(unguardCsvFormula(cell)).toBe(value);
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
