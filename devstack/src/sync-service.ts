import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import { calculateObjectSize, serialize, setInternalBufferSize } from 'bson';
import { WebSocketServer, type WebSocket } from 'ws';
import { bearer } from './auth.js';
import { BODY_LIMITS, HttpError, JSON_DEPTH, nestsDeeper, readJson, sendJson } from './http-io.js';
import { ErrorCode, serveRSocket, type ResponderStream } from './rsocket.js';
import type { Store } from './store.js';
import type { Switches } from './switches.js';
import { checkSyncToken, SyncRefused, SyncStream, type LineSink, type StreamRequest, type SyncLine, type SyncOptions } from './sync.js';

export type SyncServiceOptions = SyncOptions;

/** The sync service's /powersync/ endpoints: HTTP streaming, RSocket over WebSocket and write checkpoints. */
export class SyncService {
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  private readonly streams = new Set<{ stream: SyncStream; abort: () => void }>();
  /** Sync streams opened since start, for tests that no re-download loop happens. */
  streamsOpened = 0;

  constructor(
    private readonly store: Store,
    private readonly switches: Switches,
    private readonly options: SyncServiceOptions,
    private readonly allowedOrigin: (origin: string | undefined) => boolean,
  ) {}

  get openStreams(): number {
    return this.streams.size;
  }

  async handleHttp(req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<void> {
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
        const request = (await readJson(req, BODY_LIMITS.stream)) as StreamRequest;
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
    const stream = new SyncStream(this.store, claims, request, sink, {
      keepaliveMs: this.options.keepaliveMs,
      opsPerLine: this.options.opsPerLine,
      bytesPerLine: Math.min(this.options.bytesPerLine, this.switches.lineBytes || Infinity),
      firstLineBytes: Math.min(this.options.firstLineBytes, this.switches.lineBytes || Infinity),
    });
    const entry = { stream, abort };
    this.streams.add(entry);
    this.streamsOpened++;
    try {
      await stream.run();
    } finally {
      this.streams.delete(entry);
    }
  }

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    socket.on('error', () => socket.destroy());
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const origin = req.headers.origin;
    const refuse = (status: number, text: string) => {
      socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    if (url.pathname !== '/powersync/sync/stream') return refuse(404, 'Not Found');
    if (origin !== undefined && !this.allowedOrigin(origin)) return refuse(403, 'Forbidden');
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
      // The same nesting bound as an HTTP body, checked before parsing: the set-up comes before any credentials.
      if ([setupMetadata, data].some((part) => part && nestsDeeper(part, JSON_DEPTH.other))) throw new Error('nested too deep');
      const meta = JSON.parse(setupMetadata?.toString('utf8') ?? '{}') as { token?: unknown };
      claims = checkSyncToken(this.store, bearer(typeof meta.token === 'string' ? meta.token : undefined, 'Token'));
      request = JSON.parse(data?.toString('utf8') ?? '{}') as StreamRequest;
    } catch (error) {
      const message = error instanceof SyncRefused ? error.message : '[PSYNC_S2002] Malformed request';
      responder.error(ErrorCode.APPLICATION_ERROR, message);
      return;
    }
    const sink: LineSink = {
      send: (line) => responder.next(toBson(line)),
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

  cutStreams(): void {
    for (const { stream, abort } of [...this.streams]) {
      stream.stop();
      abort();
    }
  }

  closeSockets(): void {
    for (const client of this.wss.clients) client.terminate();
  }
}

/** The encoder's buffer is 17 MiB; it grows for a data line that needs more (a single row larger than that). */
const BSON_BUFFER_BYTES = 17 * 1024 * 1024;

function toBson(line: SyncLine): Buffer {
  if ('data' in line) {
    const size = calculateObjectSize(line);
    if (size > BSON_BUFFER_BYTES) setInternalBufferSize(size);
  }
  return Buffer.from(serialize(line));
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
      const chunk = bson ? toBson(line) : `${JSON.stringify(line)}\n`;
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
