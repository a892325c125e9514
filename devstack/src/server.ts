import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Socket } from 'node:net';
import { Accounts } from './accounts.js';
import { BackendApi } from './backend-api.js';
import { DEADLINES, HttpError, sendJson } from './http-io.js';
import { applySeed, type SeedName } from './seed.js';
import { type Store } from './store.js';
import { defaultSwitches, holdWhileDelayed, MAX_DELAY_MS } from './switches.js';
import { SyncService } from './sync-service.js';
import { TestControls } from './test-controls.js';

export type ServerOptions = {
  testMode: boolean;
  syncTokenTtlSeconds: number;
  keepaliveMs: number;
  opsPerLine: number;
  bytesPerLine: number;
  firstLineBytes: number;
  /** Deadlines of a request's headers and of a pause in its body (DEADLINES by default). */
  headersTimeoutMs?: number;
  bodyIdleMs?: number;
};

const LOOPBACK_ORIGIN = /^https?:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/;
/** The desktop host serves the application from its own scheme. */
const APP_ORIGIN = 'norvane://localhost';
const LOOPBACK_HOSTS = ['127.0.0.1', 'localhost', '[::1]'];

function allowedOrigin(origin: string | undefined): boolean {
  return !!origin && (origin === APP_ORIGIN || LOOPBACK_ORIGIN.test(origin));
}

/** The development backend and sync service on one HTTP server. */
export class DevStack {
  readonly server: Server;
  private readonly accounts: Accounts;
  private readonly switches = defaultSwitches();
  private readonly backend: BackendApi;
  private readonly sync: SyncService;
  private readonly controls: TestControls;
  /** Host headers served: only loopback names with our port, so that a rebound DNS name reaches nothing. */
  private hosts = new Set<string>();

  constructor(
    private readonly store: Store,
    private readonly options: ServerOptions,
  ) {
    this.accounts = new Accounts(store);
    this.backend = new BackendApi(store, this.accounts, this.switches, options);
    this.sync = new SyncService(store, this.switches, options, allowedOrigin);
    this.controls = new TestControls({ store, switches: this.switches, backend: this.backend, sync: this.sync, seed: (seed) => this.seed(seed) }, allowedOrigin);
    DEADLINES.headersMs = options.headersTimeoutMs ?? DEADLINES.headersMs;
    DEADLINES.bodyIdleMs = options.bodyIdleMs ?? DEADLINES.bodyIdleMs;
    // The server's own timers: the headers, and the whole request as a backstop behind the body's
    // deadlines, which start once a test's hold has ended. Without the hold in it, a large write held
    // past the backstop was answered 408 and then applied all the same, so the client sent it again.
    const requestTimeout = DEADLINES.headersMs + (options.testMode ? MAX_DELAY_MS : 0) + DEADLINES.bodyMs + 10_000;
    const serverOptions = { headersTimeout: DEADLINES.headersMs, requestTimeout, connectionsCheckingInterval: Math.min(1000, DEADLINES.headersMs) };
    /** The answer being made on a connection, so that a late timeout does not write into it. */
    const answering = new WeakMap<Socket, ServerResponse>();
    this.server = createServer(serverOptions, (req, res) => {
      answering.set(req.socket, res);
      res.on('close', () => answering.delete(req.socket));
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
    this.server.on('clientError', (error: NodeJS.ErrnoException, socket: Socket) => {
      const res = answering.get(socket);
      if (!socket.writable || res?.headersSent) return socket.destroy();
      if (error.code !== 'ERR_HTTP_REQUEST_TIMEOUT') {
        const overflow = error.code === 'HPE_HEADER_OVERFLOW';
        return socket.end(`HTTP/1.1 ${overflow ? '431 Request Header Fields Too Large' : '400 Bad Request'}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      }
      const body = JSON.stringify(
        res ? { ok: false, error: 'Request too slow', limit: requestTimeout } : { ok: false, error: 'Headers too slow', limit: DEADLINES.headersMs },
      );
      socket.end(
        `HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
      );
    });
    this.server.on('upgrade', (req, socket, head) => {
      if (this.allowedHost(req)) return this.sync.upgrade(req, socket, head);
      socket.on('error', () => socket.destroy());
      socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    });
  }

  seed(seed: SeedName): void {
    applySeed(this.store, this.accounts, seed);
  }

  private allowedHost(req: IncomingMessage): boolean {
    return this.hosts.has((req.headers.host ?? '').toLowerCase());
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
    if (!this.allowedHost(req)) throw new HttpError(403, { error: 'Host not allowed' });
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
      await this.controls.handle(req, res, path, url);
      return;
    }
    if (this.switches.delayMs > 0 && !this.switches.delayAnswers && (path.startsWith('/api/') || path.startsWith('/powersync/'))) {
      await holdWhileDelayed(this.switches);
    }
    if (path === '/api/health') return sendJson(res, 200, { ok: true });
    if (path.startsWith('/api/')) return this.backend.handle(req, res, path);
    if (path.startsWith('/powersync/')) return this.sync.handleHttp(req, res, path, url);
    throw new HttpError(404, { error: 'Not found' });
  }

  listen(port: number): Promise<number> {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(port, '127.0.0.1', () => {
        const address = this.server.address();
        const actual = typeof address === 'object' && address ? address.port : port;
        this.hosts = new Set(LOOPBACK_HOSTS.map((name) => `${name}:${actual}`));
        resolve(actual);
      });
    });
  }

  async close(): Promise<void> {
    this.sync.cutStreams();
    this.sync.closeSockets();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }
}
