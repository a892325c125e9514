import type { IncomingMessage, ServerResponse } from 'node:http';

/** Body limits in bytes: uploads and seeded rows may be large, everything else is a small JSON object. */
export const BODY_LIMITS = { small: 64 * 1024, stream: 1024 * 1024, upload: 8 * 1024 * 1024, testControls: 32 * 1024 * 1024 } as const;

/** How long a peer may go on sending a body that will not be read before it is cut off. */
const LINGER_MS = 2000;

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`HTTP ${status}`);
  }
}

const tooLarge = (limit: number) => new HttpError(413, { ok: false, error: 'Body too large', limit });

/**
 * How long a peer may take to send a request: its headers (the server's own timer), a pause within its body,
 * and its whole body. A body that stalls would otherwise hold its bytes, up to the body limit, for ever.
 */
export const DEADLINES = { headersMs: 10_000, bodyIdleMs: 20_000, bodyMs: 60_000 };

/**
 * Reads the body up to limit bytes; beyond it the rest is discarded unread and the answer is 413. A body
 * that pauses longer than bodyIdleMs, or takes longer than bodyMs in all, is cut off with 408.
 */
export function readBody(req: IncomingMessage, limit: number, deadlines: { bodyIdleMs: number; bodyMs: number } = DEADLINES): Promise<Buffer> {
  if (Number(req.headers['content-length']) > limit) return Promise.reject(tooLarge(limit));
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let idle: NodeJS.Timeout | undefined;
    const stop = () => {
      clearTimeout(idle);
      clearTimeout(whole);
      req.off('data', collect);
    };
    const tooSlow = (error: string, limit: number) => () => {
      stop();
      chunks.length = 0;
      reject(new HttpError(408, { ok: false, error, limit }));
    };
    const whole = setTimeout(tooSlow('Body too slow', deadlines.bodyMs), deadlines.bodyMs);
    const waitForMore = () => {
      clearTimeout(idle);
      idle = setTimeout(tooSlow('Body stalled', deadlines.bodyIdleMs), deadlines.bodyIdleMs);
    };
    const collect = (chunk: Buffer) => {
      size += chunk.length;
      if (size <= limit) {
        chunks.push(chunk);
        waitForMore();
        return;
      }
      stop();
      chunks.length = 0;
      req.on('data', () => undefined);
      reject(tooLarge(limit));
    };
    waitForMore();
    req.on('data', collect);
    req.on('end', () => {
      stop();
      resolve(Buffer.concat(chunks));
    });
    // The peer went away mid-body: nobody is left to answer, and nothing is wrong here.
    req.on('error', () => {
      stop();
      reject(new HttpError(400, { ok: false, error: 'Body not received whole' }));
    });
  });
}

/** Nesting a write needs: the body, its ops, one operation, its data. Every other body needs less. */
export const JSON_DEPTH = { write: 4, other: 8 } as const;

/**
 * Whether the JSON text nests deeper than `limit` arrays and objects, in one pass over its bytes, so that a
 * body of nothing but brackets is refused before it is parsed. Brackets inside strings do not count; bytes
 * of multi-byte UTF-8 characters never look like quotes, backslashes or brackets.
 */
export function nestsDeeper(raw: Buffer, limit: number): boolean {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < raw.length; i++) {
    const byte = raw[i]!;
    if (inString) {
      if (byte === 0x5c) i++;
      else if (byte === 0x22) inString = false;
    } else if (byte === 0x22) {
      inString = true;
    } else if (byte === 0x5b || byte === 0x7b) {
      if (++depth > limit) return true;
    } else if ((byte === 0x5d || byte === 0x7d) && depth > 0) {
      depth--;
    }
  }
  return false;
}

export async function readJson(req: IncomingMessage, limit: number = BODY_LIMITS.small, maxDepth: number = JSON_DEPTH.other): Promise<unknown> {
  const raw = await readBody(req, limit);
  if (raw.length === 0) return {};
  if (nestsDeeper(raw, maxDepth)) {
    throw new HttpError(400, { ok: false, error: `JSON nested deeper than ${maxDepth} levels`, limit: maxDepth });
  }
  try {
    return JSON.parse(raw.toString('utf8'));
  } catch {
    throw new HttpError(400, { error: 'Body is not JSON' });
  }
}

function hasUnreadBody(req: IncomingMessage): boolean {
  if (req.readableEnded) return false;
  return Number(req.headers['content-length'] ?? 0) > 0 || req.headers['transfer-encoding'] !== undefined;
}

/**
 * Waits until the peer has sent the rest of a body that will not be read, discarding it, so that the answer
 * and the close that follows reach a client still sending (a close with unread data would reset the
 * connection under it). A peer that keeps sending longer than the grace period is cut off.
 */
function discardRest(req: IncomingMessage, then: () => void): void {
  let done = false;
  const finish = () => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    then();
  };
  const timer = setTimeout(finish, LINGER_MS);
  req.on('data', () => undefined);
  req.once('end', finish);
  req.once('error', finish);
  req.once('close', finish);
  req.resume();
}

export function sendJson(res: ServerResponse, status: number, body: unknown, extraHeaders: Record<string, string> = {}): void {
  sendText(res, status, 'application/json; charset=utf-8', JSON.stringify(body), extraHeaders);
}

export function sendText(res: ServerResponse, status: number, contentType: string, text: string, extraHeaders: Record<string, string> = {}): void {
  const write = (close: boolean) => {
    if (res.headersSent || res.destroyed) return;
    const headers: Record<string, string | number> = {
      ...extraHeaders,
      'content-type': contentType,
      'content-length': Buffer.byteLength(text),
    };
    if (close) headers.connection = 'close';
    res.writeHead(status, headers);
    res.end(text);
  };
  // A body left unread (refused before reading, or too large) ends its connection after the answer; one that
  // stalled is not waited for.
  if (status === 408) write(true);
  else if (hasUnreadBody(res.req)) discardRest(res.req, () => write(true));
  else write(false);
}

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
