import type { CsvColumn } from './csv-column';
import { guardCsvFormula } from './csv-formula';

const NEEDS_QUOTES = /[",\n;]/;

// Some engines fetch a blob address only after the click's task has ended.
const OBJECT_URL_LIFETIME_MS = 10_000;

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
  const blob = new Blob([buildCsvText(columns, rows)], { type: 'text/csv;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}
