import type { CsvColumn, CsvRecord, CsvTable } from './csv-column';
import { unguardCsvFormula } from './csv-formula';

/** Field key to the text of a column index, or "-1" for a field that is not imported. */
export type CsvMapping = Record<string, string>;

export const UNMAPPED_COLUMN = '-1';

/** Lower case with everything but a–z, а–я and digits removed: "E-mail" gives "email". */
export function normalizeCsvHeader(text: string): string {
  return text.toLowerCase().replace(/[^a-z\u0430-\u044f0-9]+/g, '');
}

/** For each field the first header equal to its key or label, or containing the label, or contained in it. */
export function autoMapCsvColumns(headers: readonly string[], fields: readonly CsvColumn[]): CsvMapping {
  const normalised = headers.map(normalizeCsvHeader);
  const mapping: CsvMapping = {};
  for (const field of fields) {
    const key = normalizeCsvHeader(field.key);
    const label = normalizeCsvHeader(field.label);
    const index = normalised.findIndex(
      (header) =>
        header !== '' &&
        (header === key || header === label || header.includes(label) || label.includes(header)),
    );
    mapping[field.key] = index === -1 ? UNMAPPED_COLUMN : String(index);
  }
  return mapping;
}

/**
 * Data rows as records: every field present, the mapped cell trimmed (and without the "'" that
 * our export puts before a would-be formula), "" when unmapped or missing.
 */
export function buildCsvRecords(
  rows: CsvTable,
  fields: readonly CsvColumn[],
  mapping: CsvMapping,
): CsvRecord[] {
  const columns = fields.map((field) => {
    const index = Number(mapping[field.key] ?? UNMAPPED_COLUMN);
    return { key: field.key, index: Number.isInteger(index) && index >= 0 ? index : -1 };
  });
  return rows.map((row) => {
    const record: CsvRecord = {};
    for (const { key, index } of columns) record[key] = index === -1 ? '' : unguardCsvFormula((row[index] ?? '').trim());
    return record;
  });
}
