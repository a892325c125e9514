import type { CsvTable } from './csv-column';
import { CSV_LIMITS, CsvRefusedError, type CsvLimits } from './csv-limits';
import { decodeCsvBytes } from './decode-csv';
import { parseCsvInSlices } from './parse-csv';

/**
 * The parsed table of a chosen file, read without blocking the window. Rejects with a
 * CsvRefusedError past a bound or for a file not in UTF-8/UTF-16; resolves to null once `current`
 * turns false (another file was picked, the dialog closed).
 */
export async function readCsvFile(
  file: Blob,
  current: () => boolean = () => true,
  limits: CsvLimits = CSV_LIMITS,
): Promise<CsvTable | null> {
  if (file.size > limits.maxFileBytes) throw new CsvRefusedError('file-size');
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!current()) return null;
  const text = await decodeCsvBytes(bytes, current);
  if (text === null || !current()) return null;
  return parseCsvInSlices(text, current, limits);
}
