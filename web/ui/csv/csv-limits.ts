// What the import dialog reads at most. A wide real export (a CRM's contacts with every custom
// field) has about a hundred columns and a few hundred thousand rows; past these bounds a file is
// a mistake or hostile, and building the dialog for it would freeze the window or exhaust memory.

export type CsvLimits = {
  /** Bytes of the chosen file, checked before anything is read. */
  maxFileBytes: number;
  /** Cells of the header row: one select option per header cell in each field's select. */
  maxColumns: number;
  /** Cells of any row; rows may be longer than the header, but not without end. */
  maxRowCells: number;
  /** Data rows after the header. */
  maxRows: number;
};

export const CSV_LIMITS: CsvLimits = {
  maxFileBytes: 50 * 1024 * 1024,
  maxColumns: 200,
  maxRowCells: 1000,
  maxRows: 500_000,
};

export type CsvRefusal = 'file-size' | 'columns' | 'row-cells' | 'rows' | 'encoding';

// The texts name the bounds of CSV_LIMITS; a test holds them together.
export const CSV_REFUSAL_TEXTS: Record<CsvRefusal, string> = {
  'file-size': 'Файл больше 50 МБ: разделите его на части',
  columns: 'В заголовке больше 200 колонок: оставьте в файле только нужные',
  'row-cells': 'В строке файла больше 1000 ячеек: проверьте разделитель',
  rows: 'В файле больше 500 000 строк: разделите его на части',
  encoding: 'Файл не в кодировке UTF-8: сохраните его как CSV UTF-8 и выберите снова',
};

/** A file the dialog refuses to read; its message is the user's text. */
export class CsvRefusedError extends Error {
  readonly refusal: CsvRefusal;

  constructor(refusal: CsvRefusal) {
    super(CSV_REFUSAL_TEXTS[refusal]);
    this.name = 'CsvRefusedError';
    this.refusal = refusal;
  }
}
