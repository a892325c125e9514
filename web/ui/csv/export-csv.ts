import { downloadFile } from '../../shared/download-file';
import type { CsvColumn } from './csv-column';
import { guardCsvFormula } from './csv-formula';

const NEEDS_QUOTES = /[",\n;]/;

/** A value as an exported cell: a would-be formula gets a leading "'", numbers and phone numbers stay. */
export function escapeCsvCell(value: unknown): string {
  if (value === null || value === undefined) return '';
  const text = guardCsvFormula(String(value));
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** The file text: byte-order mark, header line, line feed, rows joined by line feeds. */
export function buildCsvText(columns: readonly CsvColumn[], rows: readonly object[]): string {
  const header = columns.map((column) => escapeCsvCell(column.label)).join(',');
  const lines = rows.map((row) =>
    columns.map((column) => escapeCsvCell((row as Record<string, unknown>)[column.key])).join(','),
  );
  return `\ufeff${header}\n${lines.join('\n')}`;
}

/** Writes the rows as a comma-separated file and offers it as a download. */
export function exportCsv(fileName: string, columns: readonly CsvColumn[], rows: readonly object[]): void {
  downloadFile(fileName, buildCsvText(columns, rows), 'text/csv;charset=utf-8');
}
