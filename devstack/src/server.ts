import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import { serialize as toBson } from 'bson';
import { WebSocketServer, type WebSocket } from 'ws';
import { Accounts } from './accounts.js';
import { bearer, signSyncToken } from './auth.js';
import { ErrorCode, serveRSocket, type ResponderStream } from './rsocket.js';
import { applySeed, SEED_NAMES, type SeedName } from './seed.js';
import { type Store } from './store.js';
import { checkSyncToken, SyncRefused, SyncStream, type LineSink, type StreamRequest, type SyncLine } from './sync.js';
import { findTable, quoteName } from './tables.js';
import { applyOps, parseOps, WriteRefused } from './write.js';

export type ServerOptions = { testMode: boolean; syncTokenTtlSeconds: number; keepaliveMs: number; opsPerLine: number };

type WriteRecord = { seq: number; userId: string | null; organizationId: string | null; status: number; body: unknown };

const MAX_BODY_BYTES = 32 * 1024 * 1024;
const LOOPBACK_ORIGIN = /^https?:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?$/;
const APP_SCHEME_ORIGIN = /^[a-z][a-z0-9+.-]*:\/\/localhost$/;

function allowedOrigin(origin: string | undefined): boolean {
  return !!origin && (LOOPBACK_ORIGIN.test(origin) || APP_SCHEME_ORIGIN.test(origin));
}

class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`HTTP ${status}`);
  }
}

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new HttpError(413, { error: 'Body too large' }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

async function readJson(req: IncomingMessage): Promise<unknown> {
  const raw = await readBody(req);
  if (raw.length === 0) return {};
  try {
    return JSON.parse(raw.toString('utf8'));
  } catch {
    throw new HttpError(400, { error: 'Body is not JSON' });
  }
}

function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'content-type': 'application/json; charset=utf-8', 'content-length': Buffer.byteLength(text) });
  res.end(text);
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The development backend and sync service on one HTTP server. */
export class DevStack {
  readonly server: Server;
  private readonly accounts: Accounts;
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  private readonly streams = new Set<{ stream: SyncStream; abort: () => void }>();
  private writes: WriteRecord[] = [];
  private writeSeq = 0;
  private switches = { failWrites: { status: 0, count: 0 }, token401: false, syncCut: false, backendDown: false, delayMs: 0 };
  /** Calls of the token endpoint, for tests of token renewal. */
  tokenRequests = 0;
  /** Sync streams opened since start, for tests that no re-download loop happens. */
  streamsOpened = 0;

  constructor(
    private readonly store: Store,
    private readonly options: ServerOptions,
  ) {
    this.accounts = new Accounts(store);
    this.server = createServer((req, res) => {
      this.handle(req, res).catch((error: unknown) => {
        if (error instanceof HttpError) {
          if (!res.headersSent) sendJson(res, error.status, error.body);
          else res.destroy();
          return;
        }
        console.error('[devstack]', error);
        if (!res.headersSent) sendJson(res, 500, { error: 'Internal error' });
        else res.destroy();
      });
    });
    this.server.on('upgrade', (req, socket, head) => this.upgrade(req, socket, head));
  }

  seed(seed: SeedName): void {
    applySeed(this.store, this.accounts, seed);
  }

  private resetSwitches(): void {
    this.switches = { failWrites: { status: 0, count: 0 }, token401: false, syncCut: false, backendDown: false, delayMs: 0 };
  }

  private applyCors(req: IncomingMessage, res: ServerResponse): void {
    const origin = req.headers.origin;
    if (!allowedOrigin(origin)) return;
    res.setHeader('access-control-allow-origin', origin!);
    res.setHeader('vary', 'Origin');
    res.setHeader('access-control-allow-headers', 'authorization, content-type, x-user-agent');
    res.setHeader('access-control-allow-methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
    res.setHeader('access-control-max-age', '600');
  }

  private async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const path = url.pathname;
    if (path.startsWith('/api/') && this.switches.backendDown) {
      req.socket.destroy();
      return;
    }
    this.applyCors(req, res);
    if (req.method === 'OPTIONS') {
      res.writeHead(204);
      res.end();
      return;
    }
    if (path.startsWith('/__test/')) {
      if (!this.options.testMode) throw new HttpError(404, { error: 'Not found' });
      await this.testControl(req, res, path, url);
      return;
    }
    if (this.switches.delayMs > 0 && (path.startsWith('/api/') || path.startsWith('/powersync/'))) await sleep(this.switches.delayMs);
    if (path === '/api/health') return sendJson(res, 200, { ok: true });
    if (path.startsWith('/api/')) return this.backend(req, res, path);
    if (path.startsWith('/powersync/')) return this.syncHttp(req, res, path, url);
    throw new HttpError(404, { error: 'Not found' });
  }

  // ---- backend API

  private requireSession(req: IncomingMessage) {
    const session = this.accounts.session(bearer(req.headers.authorization, 'Bearer'));
    if (!session) throw new HttpError(401, { ok: false, error: 'Unauthorized' });
    return session;
  }

  private sessionAnswer(userId: string) {
    const user = this.accounts.sessionUser(userId);
    if (!user) throw new HttpError(500, { ok: false, error: 'User vanished' });
    return { ok: true, token: this.accounts.openSession(userId), user };
  }

  private async backend(req: IncomingMessage, res: ServerResponse, path: string): Promise<void> {
    const route = `${req.method} ${path}`;
    switch (route) {
      case 'POST /api/desktop/login': {
        const body = (await readJson(req)) as { email?: unknown; password?: unknown };
        const email = typeof body?.email === 'string' ? body.email : '';
        const password = typeof body?.password === 'string' ? body.password : '';
        const found = this.accounts.checkPassword(email, password);
        if (!found) return sendJson(res, 401, { ok: false, error: 'Invalid credentials' });
        if (!found.userId) return sendJson(res, 403, { ok: false, error: 'Учётная запись отключена' });
        return sendJson(res, 200, this.sessionAnswer(found.userId));
      }
      case 'GET /api/desktop/workspaces': {
        const session = this.requireSession(req);
        const workspaces = this.accounts.memberships(session.accountId).map((m) => ({
          userId: m.userId,
          organizationId: m.organizationId,
          organizationName: m.organizationName,
          current: m.userId === session.userId,
        }));
        return sendJson(res, 200, { workspaces });
      }
      case 'POST /api/desktop/switch': {
        const session = this.requireSession(req);
        const body = (await readJson(req)) as { userId?: unknown };
        const target = this.accounts.memberships(session.accountId).find((m) => m.userId === body?.userId);
        if (!target) return sendJson(res, 403, { ok: false, error: 'Not linked' });
        return sendJson(res, 200, this.sessionAnswer(target.userId));
      }
      case 'GET /api/desktop/notifications': {
        const session = this.requireSession(req);
        const items = (
          this.store
            .stmt('SELECT id, title, body, link, isRead, createdAt FROM notifications WHERE userId = ? ORDER BY createdAt DESC LIMIT 100')
            .all(session.userId) as { id: string; title: string; body: string | null; link: string | null; isRead: number; createdAt: string }[]
        ).map((n) => ({ ...n, body: n.body ?? undefined, link: n.link ?? undefined, isRead: n.isRead !== 0 }));
        const { unread } = this.store.stmt('SELECT COUNT(*) AS unread FROM notifications WHERE userId = ? AND isRead = 0').get(session.userId) as { unread: number };
        return sendJson(res, 200, { items, unread });
      }
      case 'POST /api/desktop/notifications': {
        const session = this.requireSession(req);
        const body = (await readJson(req)) as { id?: unknown };
        if (typeof body?.id === 'string') {
          this.store.stmt('UPDATE notifications SET isRead = 1 WHERE id = ? AND userId = ?').run(body.id, session.userId);
        } else {
          this.store.stmt('UPDATE notifications SET isRead = 1 WHERE userId = ?').run(session.userId);
        }
        return sendJson(res, 200, { ok: true });
      }
      case 'GET /api/powersync/token': {
        this.tokenRequests++;
        if (this.switches.token401) throw new HttpError(401, { error: 'Session expired' });
        const session = this.requireSession(req);
        const token = signSyncToken(this.store.syncSecret, session.userId, session.organizationId, this.options.syncTokenTtlSeconds);
        return sendJson(res, 200, { token, expiresIn: this.options.syncTokenTtlSeconds });
      }
      case 'POST /api/powersync/write':
        return this.write(req, res);
      default:
        throw new HttpError(404, { error: 'Not found' });
    }
  }

  private async write(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const session = this.accounts.session(bearer(req.headers.authorization, 'Bearer'));
    let body: unknown = null;
    let status = 200;
    let answer: unknown = { ok: true };
    try {
      body = await readJson(req);
      if (!session) throw new HttpError(401, { ok: false, error: 'Unauthorized' });
      if (this.switches.failWrites.count > 0) {
        this.switches.failWrites.count--;
        throw new HttpError(this.switches.failWrites.status, { ok: false, error: 'Refused by test control' });
      }
      const ops = parseOps(body);
      applyOps(this.store, { userId: session.userId, organizationId: session.organizationId }, ops);
    } catch (error) {
      if (error instanceof HttpError) {
        status = error.status;
        answer = error.body;
      } else if (error instanceof WriteRefused) {
        status = error.status;
        answer = { ok: false, error: error.message };
      } else {
        throw error;
      }
    } finally {
      this.writes.push({ seq: ++this.writeSeq, userId: session?.userId ?? null, organizationId: session?.organizationId ?? null, status, body });
    }
    sendJson(res, status, answer);
  }

  // ---- sync service

  private async syncHttp(req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<void> {
    const route = `${req.method} ${path}`;
    try {
      if (route === 'GET /powersync/write-checkpoint2.json') {
        const claims = checkSyncToken(this.store, bearer(req.headers.authorization, 'Token'));
        const clientId = url.searchParams.get('client_id') ?? '';
        void clientId; // write checkpoints are kept per user: every device of the user sees the newest.
        const checkpoint = this.store.nextWriteCheckpoint(claims.sub);
        return sendJson(res, 200, { data: { write_checkpoint: String(checkpoint) } });
      }
      if (route === 'POST /powersync/sync/stream') {
        if (this.switches.syncCut) throw new SyncRefused(503, 'PSYNC_S2003', 'Sync service unavailable');
        const claims = checkSyncToken(this.store, bearer(req.headers.authorization, 'Token'));
        const request = (await readJson(req)) as StreamRequest;
        const accept = req.headers.accept ?? '';
        const bson = accept.includes('application/vnd.powersync.bson-stream');
        res.writeHead(200, {
          'content-type': bson ? 'application/vnd.powersync.bson-stream' : 'application/x-ndjson',
          'cache-control': 'no-store',
        });
        res.flushHeaders();
        const sink = httpSink(res, bson);
        await this.runStream(claims, request, sink, () => res.destroy());
        if (!res.destroyed) res.end();
        return;
      }
    } catch (error) {
      if (error instanceof SyncRefused) {
        return sendJson(res, error.status, { error: { code: error.code, status: error.status, description: error.message } });
      }
      throw error;
    }
    throw new HttpError(404, { error: 'Not found' });
  }

  private async runStream(claims: ReturnType<typeof checkSyncToken>, request: StreamRequest, sink: LineSink, abort: () => void): Promise<void> {
    const stream = new SyncStream(this.store, claims, request, sink, { keepaliveMs: this.options.keepaliveMs, opsPerLine: this.options.opsPerLine });
    const entry = { stream, abort };
    this.streams.add(entry);
    this.streamsOpened++;
    try {
      await stream.run();
    } finally {
      this.streams.delete(entry);
    }
  }

  private upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    socket.on('error', () => socket.destroy());
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const origin = req.headers.origin;
    const refuse = (status: number, text: string) => {
      socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    if (url.pathname !== '/powersync/sync/stream') return refuse(404, 'Not Found');
    if (origin !== undefined && !allowedOrigin(origin)) return refuse(403, 'Forbidden');
    if (this.switches.syncCut) return refuse(503, 'Service Unavailable');
    this.wss.handleUpgrade(req, socket, head, (ws) => this.serveSocket(ws));
  }

  private serveSocket(ws: WebSocket): void {
    serveRSocket(ws, (setup, request, responder) => {
      void this.socketStream(ws, setup.metadata, request.data, responder);
    });
  }

  private async socketStream(ws: WebSocket, setupMetadata: Buffer | null, data: Buffer | null, responder: ResponderStream): Promise<void> {
    let claims;
    let request: StreamRequest;
    try {
      const meta = JSON.parse(setupMetadata?.toString('utf8') ?? '{}') as { token?: unknown };
      claims = checkSyncToken(this.store, bearer(typeof meta.token === 'string' ? meta.token : undefined, 'Token'));
      request = JSON.parse(data?.toString('utf8') ?? '{}') as StreamRequest;
    } catch (error) {
      const message = error instanceof SyncRefused ? error.message : '[PSYNC_S2002] Malformed request';
      responder.error(ErrorCode.APPLICATION_ERROR, message);
      return;
    }
    const sink: LineSink = {
      send: (line) => responder.next(Buffer.from(toBson(line))),
      get closed() {
        return responder.closed;
      },
      onClose: (listener) => responder.onClose(listener),
    };
    try {
      await this.runStream(claims, request, sink, () => ws.terminate());
      responder.complete();
    } catch (error) {
      console.error('[devstack] sync stream', error);
      responder.error(ErrorCode.APPLICATION_ERROR, '[PSYNC_S2001] Internal error');
    }
  }

  // ---- test controls

  private cutStreams(): void {
    for (const { stream, abort } of [...this.streams]) {
      stream.stop();
      abort();
    }
  }

  private async testControl(req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<void> {
    const route = `${req.method} ${path}`;
    const body = req.method === 'POST' ? ((await readJson(req)) as Record<string, unknown>) : {};
    switch (route) {
      case 'POST /__test/reset': {
        const seed = (body.seed ?? 'demo') as SeedName;
        if (!SEED_NAMES.includes(seed)) throw new HttpError(400, { error: 'Unknown seed' });
        this.resetSwitches();
        this.seed(seed);
        this.writes = [];
        return sendJson(res, 200, { ok: true });
      }
      case 'GET /__test/writes':
        return sendJson(res, 200, this.writes);
      case 'POST /__test/writes/clear':
        this.writes = [];
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/fail-writes': {
        const status = Number(body.status);
        const count = Number(body.count ?? 1);
        if (!Number.isInteger(status) || status < 400 || status > 599) throw new HttpError(400, { error: 'status must be 400..599' });
        this.switches.failWrites = { status, count: Number.isInteger(count) && count > 0 ? count : 0 };
        return sendJson(res, 200, { ok: true });
      }
      case 'POST /__test/token-401':
        this.switches.token401 = body.on === true;
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/sync':
        this.switches.syncCut = body.cut === true;
        if (this.switches.syncCut) this.cutStreams();
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/backend':
        this.switches.backendDown = body.down === true;
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/delay': {
        const ms = Number(body.ms);
        this.switches.delayMs = Number.isFinite(ms) && ms > 0 ? Math.min(ms, 120000) : 0;
        return sendJson(res, 200, { ok: true });
      }
      case 'POST /__test/rows':
        return this.testRows(res, body);
      case 'GET /__test/rows': {
        const def = findTable(url.searchParams.get('table'));
        if (!def) throw new HttpError(400, { error: 'Unknown table' });
        const org = url.searchParams.get('organizationId');
        const rows = org
          ? this.store.stmt(`SELECT * FROM ${quoteName(def.name)} WHERE "organizationId" = ? ORDER BY "id"`).all(org)
          : this.store.stmt(`SELECT * FROM ${quoteName(def.name)} ORDER BY "id"`).all();
        return sendJson(res, 200, rows);
      }
      case 'GET /__test/stats':
        return sendJson(res, 200, {
          tokenRequests: this.tokenRequests,
          openStreams: this.streams.size,
          streamsOpened: this.streamsOpened,
          lastOpId: this.store.lastOpId(),
        });
      default:
        throw new HttpError(404, { error: 'Not found' });
    }
  }

  /** Rows written as if by another device of the organisation: the same validation and the same stream. */
  private testRows(res: ServerResponse, body: Record<string, unknown>): void {
    const rows = Array.isArray(body.rows) ? (body.rows as Record<string, unknown>[]) : [];
    const orgs = new Set<string>();
    for (const row of rows) {
      const org = (typeof body.organizationId === 'string' && body.organizationId) || row?.organizationId;
      if (typeof org !== 'string' || !org) throw new HttpError(400, { error: 'every row needs an organizationId' });
      orgs.add(org);
    }
    try {
      this.store.transaction(() => {
        for (const org of orgs) {
          const ops = parseOps({
            ops: rows
              .filter((row) => ((typeof body.organizationId === 'string' && body.organizationId) || row.organizationId) === org)
              .map((row) => {
                const { id, ...data } = row;
                return { op: 'PUT', table: body.table, id, data: { ...data, organizationId: org } };
              }),
          });
          applyOps(this.store, { userId: 'test-control', organizationId: org }, ops);
        }
      });
    } catch (error) {
      if (error instanceof WriteRefused) throw new HttpError(error.status, { ok: false, error: error.message });
      throw error;
    }
    sendJson(res, 200, { ok: true });
  }

  listen(port: number): Promise<number> {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(port, '127.0.0.1', () => {
        const address = this.server.address();
        resolve(typeof address === 'object' && address ? address.port : port);
      });
    });
  }

  async close(): Promise<void> {
    this.cutStreams();
    for (const client of this.wss.clients) client.terminate();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }
}

function httpSink(res: ServerResponse, bson: boolean): LineSink {
  let closed = false;
  const listeners: (() => void)[] = [];
  const markClosed = () => {
    if (closed) return;
    closed = true;
    for (const listener of listeners.splice(0)) listener();
  };
  res.on('close', markClosed);
  return {
    async send(line: SyncLine) {
      if (closed) return;
      const chunk = bson ? Buffer.from(toBson(line)) : `${JSON.stringify(line)}\n`;
      if (!res.write(chunk)) {
        await new Promise<void>((resolve) => {
          const done = () => {
            res.off('drain', done);
            res.off('close', done);
            resolve();
          };
          res.on('drain', done);
          res.on('close', done);
        });
      }
    },
    get closed() {
      return closed;
    },
    onClose(listener) {
      if (closed) listener();
      else listeners.push(listener);
    },
  };
}
