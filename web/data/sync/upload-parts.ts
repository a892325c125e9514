// How a queued transaction goes to the write endpoint: in parts that each fit its bounds, and what
// an answer that is not a success means for the transaction.
import type { UploadOperation } from '../session/backend-api';

export type WriteLimits = { maxOps: number; maxBodyBytes: number };

/** One request: its operations and the exact JSON text that is sent for them. */
export type WritePart = { ops: UploadOperation[]; body: string };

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
 * Cuts the operations, in order, into requests of at most `maxOps` operations and `maxBodyBytes`
 * bytes of body. An operation that alone exceeds the byte bound still goes out alone, so that the
 * backend's refusal names it.
 */
export function splitWriteParts(ops: readonly UploadOperation[], limits: WriteLimits): WritePart[] {
  const parts: WritePart[] = [];
  let texts: string[] = [];
  let partOps: UploadOperation[] = [];
  let bytes = BODY_FRAME_BYTES;
  const close = () => {
    if (partOps.length === 0) return;
    parts.push({ ops: partOps, body: BODY_HEAD + texts.join(',') + BODY_TAIL });
    texts = [];
    partOps = [];
    bytes = BODY_FRAME_BYTES;
  };
  for (const op of ops) {
    const text = JSON.stringify(op);
    const size = utf8ByteLength(text);
    // One comma before every operation but the first.
    if (partOps.length > 0 && (partOps.length >= limits.maxOps || bytes + 1 + size > limits.maxBodyBytes)) close();
    bytes += size + (partOps.length > 0 ? 1 : 0);
    texts.push(text);
    partOps.push(op);
  }
  close();
  return parts;
}

/**
 * What a write answer means. `retry`: it may pass later (server trouble, a timeout, too many
 * requests, an expired session that a new sign-in mends), so the transaction stays first.
 * `refused`: the same request will be refused again, so it must not block the queue.
 */
export type WriteVerdict = 'accepted' | 'retry' | 'refused';

export const PERMANENT_REFUSALS: ReadonlySet<number> = new Set([400, 403, 404, 409, 413, 422]);

export function classifyWriteStatus(status: number): WriteVerdict {
  if (status >= 200 && status <= 299) return 'accepted';
  return PERMANENT_REFUSALS.has(status) ? 'refused' : 'retry';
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
 * `unreached`: the answer came from elsewhere than the write endpoint (a portal's page after a
 * redirect), so nothing is known to have reached the backend: retried as a lost connection is.
 * `split`: the request is sent again in halves, in order.
 */
export type WriteAnswer = { verdict: 'accepted' | 'retry' | 'unreached' | 'split' } | { verdict: 'refused'; error: string };

/** What is known of an answer when it is judged: how many operations the request held, where it ended. */
export type WriteRequestFacts = { ops: number; unreached: boolean };

/**
 * A refusal for good needs both a status that will not change on retry and the backend's own JSON
 * refusal: a proxy, a captive portal or a wrong address answers such statuses in HTML or with an
 * empty body, and must not drain the queue. A request of several operations is split rather than
 * refused, so that only the refused ones are kept aside; a 413 of any form is split too, since a
 * proxy's body limit below our parts is passed by smaller ones. Every other success status is an
 * acceptance, whatever its body.
 */
export function classifyWriteAnswer(status: number, bodyText: string, facts: WriteRequestFacts = { ops: 1, unreached: false }): WriteAnswer {
  if (facts.unreached) return { verdict: 'unreached' };
  const verdict = classifyWriteStatus(status);
  if (verdict !== 'refused') return { verdict };
  if (status === 413 && facts.ops > 1) return { verdict: 'split' };
  const error = backendRefusalError(bodyText);
  if (error === null) return { verdict: 'retry' };
  return facts.ops > 1 ? { verdict: 'split' } : { verdict: 'refused', error };
}

/**
 * Whether a write was answered by something else than the write endpoint: fetch followed a redirect
 * that ended on another path (a captive portal's sign-in page answering 200). A method-keeping
 * redirect (307, 308) to the write path itself reached the endpoint and counts as its answer.
 */
export function answeredElsewhere(response: Pick<Response, 'redirected' | 'url'>, writeUrl: string): boolean {
  if (!response.redirected) return false;
  try {
    return new URL(response.url).pathname !== new URL(writeUrl).pathname;
  } catch {
    return true;
  }
}

/**
 * How much of a failed answer's body is read before it is judged: the backend's refusals are far
 * shorter, and a proxy's error page of any size is never read whole on every retry.
 */
export const ANSWER_READ_BYTES = 64 * 1024;

/** The first `limit` bytes of an answer's body as text; the rest is never read. */
export async function readAnswerStart(response: { body: ReadableStream<Uint8Array> | null }, limit: number = ANSWER_READ_BYTES): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return '';
  const chunks: Uint8Array[] = [];
  let size = 0;
  try {
    while (size < limit) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.byteLength;
    }
  } catch {
    // A body cut off on the way is judged by what arrived.
  } finally {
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
