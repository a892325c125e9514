import { describe, expect, it } from 'vitest';
import { detectCsvDelimiter, parseCsv } from '../parse-csv';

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
