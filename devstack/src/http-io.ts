import type { IncomingMessage, ServerResponse } from 'node:http';

/** Body limits: uploads and seeded rows may be large, everything else is a small JSON object. */
export const BODY_LIMITS = { small: 64 * 1024, stream: 1024 * 1024, upload: 32 * 1024 * 1024 } as const;

/** After an answer to a request whose body was left unread, the peer gets this long to stop sending. */
const LINGER_MS = 1000;

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`HTTP ${status}`);
  }
}

const tooLarge = () => new HttpError(413, { ok: false, error: 'Body too large' });

/** Reads the body up to limit bytes; beyond it the rest is discarded unread and the answer is 413. */
export function readBody(req: IncomingMessage, limit: number): Promise<Buffer> {
  if (Number(req.headers['content-length']) > limit) return Promise.reject(tooLarge());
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
      reject(tooLarge());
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

export function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  const headers: Record<string, string | number> = { 'content-type': 'application/json; charset=utf-8', 'content-length': Buffer.byteLength(text) };
  // A body left unread (refused before reading, or too large) ends the connection once the answer is out,
  // so that a client cannot keep streaming into it.
  const unread = hasUnreadBody(res.req);
  if (unread) headers.connection = 'close';
  res.writeHead(status, headers);
  res.end(text);
  if (unread) res.once('finish', () => setTimeout(() => res.req.socket.destroy(), LINGER_MS).unref());
}

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
