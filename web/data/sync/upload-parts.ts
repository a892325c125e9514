// How a queued transaction goes to the write endpoint: in parts that each fit its bounds, and how
// much of a failed answer is read.
import type { UploadOperation } from '../session/backend-api';

export type WriteLimits = { maxOps: number; maxBodyBytes: number };

/** One request: its operations, the exact JSON text that is sent for them, and its size in UTF-8 bytes. */
export type WritePart = { ops: UploadOperation[]; body: string; bytes: number };

const BODY_HEAD = '{"ops":[';
const BODY_TAIL = ']}';
const BODY_FRAME_BYTES = BODY_HEAD.length + BODY_TAIL.length;

/** Bytes of the text in UTF-8, counted without encoding it. */
export function utf8ByteLength(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/** The body text of a request, the same text that JSON.stringify({ ops }) gives. */
export function writeBody(ops: readonly UploadOperation[]): string {
  return BODY_HEAD + ops.map((op) => JSON.stringify(op)).join(',') + BODY_TAIL;
}

/**
 * The next request of the operations from `from` on, in order: at most `maxOps` operations and
 * `maxBodyBytes` bytes of body. An operation that alone exceeds the byte bound still goes out alone,
 * so that the backend's refusal names it.
 */
export function cutWritePart(ops: readonly UploadOperation[], limits: WriteLimits, from = 0): WritePart {
  const texts: string[] = [];
  let bytes = BODY_FRAME_BYTES;
  for (let at = from; at < ops.length && texts.length < limits.maxOps; at++) {
    const text = JSON.stringify(ops[at]);
    // One comma before every operation but the first.
    const size = utf8ByteLength(text) + (texts.length > 0 ? 1 : 0);
    if (texts.length > 0 && bytes + size > limits.maxBodyBytes) break;
    bytes += size;
    texts.push(text);
  }
  return { ops: ops.slice(from, from + texts.length), body: BODY_HEAD + texts.join(',') + BODY_TAIL, bytes };
}

/** The longest backend error text that is kept; the rest of a long answer is cut. */
const ERROR_MAX_CHARS = 500;

/** The backend's own refusal, `{"ok": false, "error": "…"}`: its error text, else null. */
export function backendRefusalError(bodyText: string): string | null {
  let answer: unknown;
  try {
    answer = JSON.parse(bodyText);
  } catch {
    return null;
  }
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return null;
  const { ok, error } = answer as { ok?: unknown; error?: unknown };
  if (ok !== false || typeof error !== 'string') return null;
  return error.length > ERROR_MAX_CHARS ? `${error.slice(0, ERROR_MAX_CHARS - 1)}…` : error;
}

/**
 * How much of a failed answer's body is read before it is judged: the backend's refusals are far
 * shorter, and a proxy's error page of any size is never read whole on every retry.
 */
export const ANSWER_READ_BYTES = 64 * 1024;

/**
 * How long a failed answer's body is read: a body that stalls after its status would otherwise hold
 * this upload, and every later one behind the upload lock.
 */
export const ANSWER_READ_MS = 5_000;

/** The first `limit` bytes of an answer's body as text, as far as it arrived within `waitMs`; the rest is never read. */
export async function readAnswerStart(
  response: { body: ReadableStream<Uint8Array> | null },
  limit: number = ANSWER_READ_BYTES,
  waitMs: number = ANSWER_READ_MS,
): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return '';
  const chunks: Uint8Array[] = [];
  let size = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<'late'>((resolve) => (timer = setTimeout(() => resolve('late'), waitMs)));
  try {
    while (size < limit) {
      const next = await Promise.race([reader.read(), late]);
      if (next === 'late' || next.done) break;
      chunks.push(next.value);
      size += next.value.byteLength;
    }
  } catch {
    // A body cut off on the way is judged by what arrived.
  } finally {
    clearTimeout(timer);
    reader.cancel().catch(() => undefined);
  }
  const bytes = new Uint8Array(Math.min(size, limit));
  let at = 0;
  for (const chunk of chunks) {
    const take = Math.min(chunk.byteLength, bytes.length - at);
    bytes.set(chunk.subarray(0, take), at);
    at += take;
    if (at === bytes.length) break;
  }
  return new TextDecoder().decode(bytes);
}
