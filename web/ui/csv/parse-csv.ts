import type { CsvTable } from './csv-column';

const BYTE_ORDER_MARK = '\ufeff';

/** ";" when the first non-blank line holds more semicolons than commas, else ",". Quotes are not considered. */
export function detectCsvDelimiter(text: string): ';' | ',' {
  const firstLine = text.split('\n').find((line) => line.trim() !== '') ?? '';
  let semicolons = 0;
  let commas = 0;
  for (const char of firstLine) {
    if (char === ';') semicolons += 1;
    else if (char === ',') commas += 1;
  }
  return semicolons > commas ? ';' : ',';
}

/** The whole text of a CSV file as rows of cells; blank rows are dropped, cells are not trimmed. */
export function parseCsv(text: string): CsvTable {
  const source = text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
  const separator = detectCsvDelimiter(source);
  const rows: CsvTable = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;

  for (let i = 0; i < source.length; i += 1) {
    const char = source[i];
    if (quoted) {
      if (char !== '"') {
        cell += char;
      } else if (source[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else {
        quoted = false;
      }
    } else if (char === '"') {
      quoted = true;
    } else if (char === separator) {
      row.push(cell);
      cell = '';
    } else if (char === '\n') {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
    } else if (char !== '\r') {
      cell += char;
    }
  }
  if (cell !== '' || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  return rows.filter((cells) => cells.some((value) => value.trim() !== ''));
}
