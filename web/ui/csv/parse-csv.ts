import type { CsvTable } from './csv-column';
import { CSV_LIMITS, CsvRefusedError, type CsvLimits } from './csv-limits';

const BYTE_ORDER_MARK = '\ufeff';
const QUOTE = 0x22;
const LINE_FEED = 0x0a;
const CARRIAGE_RETURN = 0x0d;
const SEMICOLON = 0x3b;
const COMMA = 0x2c;

/** ";" when the first non-blank line holds more semicolons than commas, else ",". Quotes are not considered. */
export function detectCsvDelimiter(text: string): ';' | ',' {
  let start = 0;
  let end = 0;
  while (start < text.length) {
    end = text.indexOf('\n', start);
    if (end === -1) end = text.length;
    if (text.slice(start, end).trim() !== '') break;
    start = end + 1;
  }
  let semicolons = 0;
  let commas = 0;
  for (let i = start; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code === SEMICOLON) semicolons += 1;
    else if (code === COMMA) commas += 1;
  }
  return semicolons > commas ? ';' : ',';
}

/**
 * The parser as a machine that can stop anywhere and go on, so a large file is read in slices
 * between which the window paints. It refuses a file at the first cell past a bound.
 */
export class CsvParser {
  private readonly source: string;
  private readonly separator: number;
  private readonly limits: CsvLimits;
  private readonly rows: CsvTable = [];
  private row: string[] = [];
  private rowHasText = false;
  private cell = '';
  private quoted = false;
  // Start of the characters scanned but not yet added to the cell.
  private runStart = 0;
  private at = 0;

  constructor(text: string, limits: CsvLimits = CSV_LIMITS) {
    this.source = text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
    this.separator = detectCsvDelimiter(this.source).charCodeAt(0);
    this.limits = limits;
  }

  get done(): boolean {
    return this.at > this.source.length;
  }

  /** Parses about `characters` more of the text; true once the whole text is parsed. */
  step(characters: number): boolean {
    const { source, separator } = this;
    const end = Math.min(source.length, this.at + characters);
    // The hot loop works on locals; cells are cut from the text by index, not built per character.
    let quoted = this.quoted;
    let i = this.at;
    for (; i < end; i += 1) {
      const code = source.charCodeAt(i);
      if (quoted) {
        if (code !== QUOTE) continue;
        this.cell += source.slice(this.runStart, i);
        if (source.charCodeAt(i + 1) === QUOTE) {
          this.cell += '"';
          i += 1;
        } else {
          quoted = false;
        }
        this.runStart = i + 1;
      } else if (code === separator) {
        this.endCell(i);
      } else if (code === LINE_FEED) {
        this.endCell(i);
        this.endRow();
      } else if (code === QUOTE || code === CARRIAGE_RETURN) {
        this.cell += source.slice(this.runStart, i);
        if (code === QUOTE) quoted = true;
        this.runStart = i + 1;
      }
    }
    this.quoted = quoted;
    this.at = i;
    if (i < source.length) return false;
    if (!this.done) {
      if (this.cell !== '' || this.runStart < i || this.row.length > 0) {
        this.endCell(i);
        this.endRow();
      }
      this.at = source.length + 1;
    }
    return true;
  }

  /** The rows parsed so far; blank rows are dropped, cells are not trimmed. */
  get table(): CsvTable {
    return this.rows;
  }

  private endCell(at: number): void {
    const cell = this.cell + this.source.slice(this.runStart, at);
    this.row.push(cell);
    this.cell = '';
    this.runStart = at + 1;
    if (!this.rowHasText && cell.trim() !== '') this.rowHasText = true;
    if (this.row.length > this.limits.maxRowCells) throw new CsvRefusedError('row-cells');
    // The first non-blank row is the header.
    if (this.rows.length === 0 && this.rowHasText && this.row.length > this.limits.maxColumns) {
      throw new CsvRefusedError('columns');
    }
  }

  private endRow(): void {
    if (this.rowHasText) {
      if (this.rows.length > this.limits.maxRows) throw new CsvRefusedError('rows');
      this.rows.push(this.row);
    }
    this.row = [];
    this.rowHasText = false;
  }
}

/** The whole text of a CSV file as rows of cells; blank rows are dropped, cells are not trimmed. */
export function parseCsv(text: string, limits: CsvLimits = CSV_LIMITS): CsvTable {
  const parser = new CsvParser(text, limits);
  parser.step(Number.POSITIVE_INFINITY);
  return parser.table;
}

// Characters per step between clock checks, and the time a slice may take before the window paints.
const STEP_CHARACTERS = 16 * 1024;
const SLICE_MS = 12;

/** A task boundary: the window may paint and handle input before the next slice. */
export const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** parseCsv in slices of about 12 ms; stops (resolving to null) as soon as `current` turns false. */
export async function parseCsvInSlices(
  text: string,
  current: () => boolean = () => true,
  limits: CsvLimits = CSV_LIMITS,
): Promise<CsvTable | null> {
  const parser = new CsvParser(text, limits);
  for (;;) {
    const started = performance.now();
    while (performance.now() - started < SLICE_MS) {
      if (parser.step(STEP_CHARACTERS)) return parser.table;
    }
    await nextTask();
    if (!current()) return null;
  }
}
