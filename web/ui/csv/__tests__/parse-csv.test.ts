import { describe, expect, it } from 'vitest';
import { CSV_LIMITS, CSV_REFUSAL_TEXTS, CsvRefusedError, type CsvLimits } from '../csv-limits';
import { CsvParser, detectCsvDelimiter, parseCsv, parseCsvInSlices } from '../parse-csv';

describe('detectCsvDelimiter', () => {
  it.each([
    ['a;b;c\n1,2,3,4,5', ';'],
    ['a,b;c', ','],
    ['a,b,;;', ','],
    ['title', ','],
    ['', ','],
    ['"x;y;z",b', ';'],
    ['\n\r\n  \na;b\n1,2,3', ';'],
    ['a;b\r\n1,2', ';'],
  ])('%j gives %j', (text, separator) => {
    expect(detectCsvDelimiter(text)).toBe(separator);
  });
});

describe('parseCsv', () => {
  it.each([
    { name: 'a byte-order mark and semicolons', text: '\ufeffName;Email\nAnna;a@x.ru\n', rows: [['Name', 'Email'], ['Anna', 'a@x.ru']] },
    { name: 'commas', text: 'a,b\n1,2', rows: [['a', 'b'], ['1', '2']] },
    {
      name: 'a quoted cell keeps separators, doubled quotes and line breaks',
      text: 'a;b\n"x; y, ""z""\nnext";2\n',
      rows: [['a', 'b'], ['x; y, "z"\nnext', '2']],
    },
    { name: 'CR LF line ends lose the CR', text: 'a,b\r\n1,2\r\n', rows: [['a', 'b'], ['1', '2']] },
    { name: 'a CR inside quotes stays', text: 'a\n"x\r\ny"', rows: [['a'], ['x\r\ny']] },
    { name: 'a quote may start mid-cell', text: 'ab"c,d"e,f', rows: [['abc,de', 'f']] },
    { name: 'no final line feed keeps the last row', text: 'a\nb', rows: [['a'], ['b']] },
    { name: 'a final separator gives a last empty cell', text: 'a,b\n1,', rows: [['a', 'b'], ['1', '']] },
    { name: 'a trailing blank line adds no row', text: 'a\nb\n\n', rows: [['a'], ['b']] },
    {
      name: 'blank rows disappear anywhere, also before the header',
      text: '\n ; \na;b\n\n;\n1;2\n  \n',
      rows: [['a', 'b'], ['1', '2']],
    },
    { name: 'cells are not trimmed', text: ' a , b ', rows: [[' a ', ' b ']] },
    { name: 'rows may differ in length', text: 'a,b,c\n1\n1,2,3,4', rows: [['a', 'b', 'c'], ['1'], ['1', '2', '3', '4']] },
    { name: 'an unclosed quote runs to the end', text: 'a\n"x\ny', rows: [['a'], ['x\ny']] },
    { name: 'an empty quoted last cell ends its row', text: 'a,""', rows: [['a', '']] },
    { name: 'only blank lines give nothing', text: '\ufeff\n\r\n , \n', rows: [] },
    { name: 'an empty text gives nothing', text: '', rows: [] },
  ])('$name', ({ text, rows }) => {
    expect(parseCsv(text)).toEqual(rows);
  });
});

describe('bounds', () => {
  const small: CsvLimits = { maxFileBytes: 1000, maxColumns: 3, maxRowCells: 5, maxRows: 2 };
  const refusal = (text: string) => {
    try {
      parseCsv(text, small);
      return null;
    } catch (error) {
      return error instanceof CsvRefusedError ? error.refusal : error;
    }
  };

  it.each([
    { name: 'a header at the column bound', text: 'a,b,c\n1,2,3,4,5', refused: null },
    { name: 'a header past the column bound', text: 'a,b,c,d\n1', refused: 'columns' },
    { name: 'blank cells before the header count as a blank row', text: ',,,,\na,b\n1', refused: null },
    { name: 'a data row past the cell bound', text: 'a\n1,2,3,4,5,6', refused: 'row-cells' },
    { name: 'a blank row past the cell bound', text: 'a\n,,,,,,\n1', refused: 'row-cells' },
    { name: 'rows at the bound', text: 'a\n1\n2\n\n', refused: null },
    { name: 'rows past the bound', text: 'a\n1\n2\n3', refused: 'rows' },
  ])('$name', ({ text, refused }) => {
    expect(refusal(text)).toBe(refused);
  });

  it('names each bound in its message', () => {
    expect(CSV_LIMITS).toEqual({ maxFileBytes: 50 * 1024 * 1024, maxColumns: 200, maxRowCells: 1000, maxRows: 500_000 });
    expect(CSV_REFUSAL_TEXTS['file-size']).toContain('50 МБ');
    expect(CSV_REFUSAL_TEXTS.columns).toContain('200 колонок');
    expect(CSV_REFUSAL_TEXTS['row-cells']).toContain('1000 ячеек');
    expect(CSV_REFUSAL_TEXTS.rows).toContain('500 000 строк');
  });
});

describe('parseCsvInSlices', () => {
  const text = `\ufeffa;b;c\r\n${Array.from({ length: 300 }, (_, i) => `"Имя ""${i}""\r\nещё";${i};x${i}\r\n\r\n`).join('')}1;"";`;

  it.each([1, 2, 3, 7, 64])('gives the same table as one pass in steps of %i characters', (size) => {
    const parser = new CsvParser(text);
    while (!parser.step(size));
    expect(parser.table).toEqual(parseCsv(text));
    expect(parser.table.length).toBe(302);
    expect(parser.table[300]).toEqual(['Имя "299"\r\nещё', '299', 'x299']);
    expect(parser.table[301]).toEqual(['1', '', '']);
  });

  it('gives the same table as one pass', async () => {
    expect(await parseCsvInSlices(text)).toEqual(parseCsv(text));
  });

  it('stops once it is no longer wanted', async () => {
    const text = 'a\n'.repeat(2_000_000);
    expect(await parseCsvInSlices(text, () => false)).toBeNull();
  });
});
