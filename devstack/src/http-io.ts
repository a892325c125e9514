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

/** Reads the body up to limit bytes; beyond it the rest is discarded unread and the answer is 413. */
export function readBody(req: IncomingMessage, limit: number): Promise<Buffer> {
  if (Number(req.headers['content-length']) > limit) return Promise.reject(tooLarge(limit));
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    const collect = (chunk: Buffer) => {
      size += chunk.length;
      if (size <= limit) {
        chunks.push(chunk);
        return;
      }
      chunks.length = 0;
      req.off('data', collect);
      req.on('data', () => undefined);
      reject(tooLarge(limit));
    };
    req.on('data', collect);
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

export async function readJson(req: IncomingMessage, limit: number = BODY_LIMITS.small): Promise<unknown> {
  const raw = await readBody(req, limit);
  if (raw.length === 0) return {};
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
  const text = JSON.stringify(body);
  const write = (close: boolean) => {
    if (res.headersSent || res.destroyed) return;
    const headers: Record<string, string | number> = {
      ...extraHeaders,
      'content-type': 'application/json; charset=utf-8',
      'content-length': Buffer.byteLength(text),
    };
    if (close) headers.connection = 'close';
    res.writeHead(status, headers);
    res.end(text);
  };
  // A body left unread (refused before reading, or too large) ends its connection after the answer.
  if (hasUnreadBody(res.req)) discardRest(res.req, () => write(true));
  else write(false);
}

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
