/** A column of an export, or a field of an import: the row property and its header text. */
export type CsvColumn = {
  key: string;
  label: string;
};

/** A parsed file: rows of cell texts in file order; rows may differ in length. */
export type CsvTable = string[][];

/** One imported record: every field key present, as the trimmed cell text or "". */
export type CsvRecord = Record<string, string>;

/** Told how many of an import's records are stored so far, out of how many. */
export type { InsertProgress as CsvImportProgress } from '../../data/database/sql-chunks';
