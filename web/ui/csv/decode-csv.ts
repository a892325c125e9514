import { CsvRefusedError } from './csv-limits';
import { nextTask } from './parse-csv';

export type CsvEncoding = 'utf-8' | 'utf-16le' | 'utf-16be';

// Bytes decoded per slice; the window paints between slices.
const DECODE_SLICE_BYTES = 256 * 1024;

/** UTF-16 when the bytes start with its byte-order mark, else UTF-8 (with or without its mark). */
export function detectCsvEncoding(bytes: Uint8Array): CsvEncoding {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return 'utf-8';
}

/**
 * The text of a file's bytes, its byte-order mark removed. A NUL or a replacement character in the
 * text means the file is in another encoding (CP1251, UTF-16 without a mark) or not text at all:
 * it is refused rather than imported as mojibake. Resolves to null once `current` turns false.
 */
export async function decodeCsvBytes(bytes: Uint8Array, current: () => boolean = () => true): Promise<string | null> {
  const decoder = new TextDecoder(detectCsvEncoding(bytes));
  const pieces: string[] = [];
  for (let start = 0; ; start += DECODE_SLICE_BYTES) {
    const end = Math.min(bytes.length, start + DECODE_SLICE_BYTES);
    const piece = decoder.decode(bytes.subarray(start, end), { stream: end < bytes.length });
    if (piece.includes('\0') || piece.includes('\ufffd')) throw new CsvRefusedError('encoding');
    pieces.push(piece);
    if (end >= bytes.length) break;
    await nextTask();
    if (!current()) return null;
  }
  return pieces.join('');
}
