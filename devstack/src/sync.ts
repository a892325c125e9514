import { calculateObjectSize } from 'bson';
import { verifySyncToken, type SyncClaims } from './auth.js';
import { bucketsOf, type ChangeEvent, type OplogEntry, type Store } from './store.js';

/** One line of the sync stream, as an object; the transport encodes it as JSON text or BSON. */
export type SyncLine = Record<string, unknown>;

/** Where the lines go: send resolves when the transport can take more; closed tells that the peer left. */
export type LineSink = {
  send(line: SyncLine): Promise<void>;
  readonly closed: boolean;
  onClose(listener: () => void): void;
};

export type StreamRequest = { buckets?: { name?: unknown; after?: unknown }[] };

export class SyncRefused extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(`[${code}] ${message}`);
  }
}

// Every checkpoint costs a client a few write transactions; while a client drains its queue, one
// checkpoint per upload took more of its time than the uploads themselves.
const COALESCE_MS = 250;

/** The largest data line a stream sends, in bytes of BSON or of JSON text, whichever the client reads. */
export const SYNC_LINE_BYTES = 4 * 1024 * 1024;

/** Op ids and a checksum as long as they ever get, so that a line's frame is never counted short. */
const LONGEST_OP_ID = '9'.repeat(16);
const LONGEST_CHECKSUM = 0xffffffff;

/**
 * The size of the data line that carries one row alone: the larger of its BSON and its JSON text (newline
 * included). `docBytes` are the UTF-8 bytes of the row's document and `docJsonBytes` the same document escaped
 * once more as a JSON string, without its quotes: U+0001 is 6 bytes of document and 7 in a JSON line.
 */
export function rowLineBytes(bucket: string, table: string, id: string, docBytes: number, docJsonBytes: number): number {
  const op = { op_id: LONGEST_OP_ID, op: 'PUT', checksum: LONGEST_CHECKSUM, object_type: table, object_id: id, data: '' };
  const line = { data: { bucket, after: LONGEST_OP_ID, next_after: LONGEST_OP_ID, has_more: false, data: [op] } };
  return Math.max(calculateObjectSize(line) + docBytes, Buffer.byteLength(JSON.stringify(line)) + 1 + docJsonBytes);
}

/**
 * `firstLineBytes` bounds a stream's first data line; each next line may be twice as large, up to
 * `bytesPerLine`.
 */
export type SyncOptions = { keepaliveMs: number; opsPerLine: number; bytesPerLine: number; firstLineBytes: number };

export function checkSyncToken(store: Store, token: string | null): SyncClaims {
  if (!token) throw new SyncRefused(401, 'PSYNC_S2106', 'Authentication required');
  const result = verifySyncToken(store.syncSecret, token);
  if (!result.ok) throw new SyncRefused(401, 'PSYNC_S2101', `Could not verify token: ${result.reason}`);
  return result.claims;
}

function parseOpId(value: unknown): number {
  if (typeof value === 'string' && /^\d{1,15}$/.test(value)) return Number(value);
  if (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0) return value;
  return 0;
}

function encodeOp(entry: OplogEntry): SyncLine {
  const op: SyncLine = { op_id: String(entry.op_id), op: entry.op, checksum: entry.checksum };
  if (entry.object_type !== null) op.object_type = entry.object_type;
  if (entry.object_id !== null) op.object_id = entry.object_id;
  if (entry.data !== null) op.data = entry.data;
  return op;
}

/**
 * One client's sync stream: a full checkpoint with the data the client lacks, then a checkpoint_diff whenever a
 * bucket of its organisation changes or its user gets a new write checkpoint, and a token_expires_in line as
 * keep-alive. Ends when the token expires, the sink closes or stop() is called.
 */
export class SyncStream {
  private readonly buckets: { name: string; priority: number }[];
  private readonly sent = new Map<string, number>();
  private readonly known = new Map<string, { checksum: number; count: number }>();
  private sentWriteCheckpoint: number | null = null;
  private dirty = new Set<string>();
  private writeCheckpointDirty = false;
  private wake: (() => void) | null = null;
  private stopped = false;
  private lineBytes: number;

  constructor(
    private readonly store: Store,
    private readonly claims: SyncClaims,
    request: StreamRequest,
    private readonly sink: LineSink,
    private readonly options: SyncOptions,
  ) {
    this.buckets = bucketsOf(claims.org);
    this.lineBytes = Math.min(options.firstLineBytes, options.bytesPerLine);
    const names = new Set(this.buckets.map((b) => b.name));
    for (const entry of Array.isArray(request.buckets) ? request.buckets : []) {
      if (typeof entry?.name === 'string' && names.has(entry.name)) this.sent.set(entry.name, parseOpId(entry.after));
    }
  }

  get userId(): string {
    return this.claims.sub;
  }

  stop(): void {
    this.stopped = true;
    this.wake?.();
  }

  async run(): Promise<void> {
    const onChange = (change: ChangeEvent) => {
      let relevant = false;
      for (const bucket of this.buckets) {
        if (change.buckets.has(bucket.name)) {
          this.dirty.add(bucket.name);
          relevant = true;
        }
      }
      if (change.writeCheckpointUsers.has(this.claims.sub)) {
        this.writeCheckpointDirty = true;
        relevant = true;
      }
      if (relevant) this.wake?.();
    };
    this.store.on('change', onChange);
    this.sink.onClose(() => this.stop());
    try {
      await this.sendCheckpoint(true);
      while (!this.isDone()) {
        const woke = await this.waitForChange();
        if (this.isDone()) break;
        // The token's end ends the stream, however busy the organisation is.
        if (this.expired()) {
          await this.sink.send({ token_expires_in: 0 });
          break;
        }
        if (woke) {
          // A burst of writes (a queue being drained) becomes one checkpoint instead of one per write.
          await new Promise((resolve) => setTimeout(resolve, COALESCE_MS));
          if (this.isDone() || this.expired()) continue;
          await this.sendCheckpoint(false);
        } else {
          await this.sink.send({ token_expires_in: Math.max(this.claims.exp - Math.floor(Date.now() / 1000), 0) });
        }
      }
    } finally {
      this.store.off('change', onChange);
    }
  }

  private isDone(): boolean {
    return this.stopped || this.sink.closed;
  }

  private expired(): boolean {
    return Date.now() >= this.claims.exp * 1000;
  }

  /** Resolves true on a relevant change, false when the keep-alive interval (or the token) ran out without one. */
  private waitForChange(): Promise<boolean> {
    if (this.dirty.size || this.writeCheckpointDirty) return Promise.resolve(true);
    return new Promise((resolve) => {
      const untilExpiry = Math.max(this.claims.exp * 1000 - Date.now(), 0);
      const timer = setTimeout(() => {
        this.wake = null;
        resolve(false);
      }, Math.min(this.options.keepaliveMs, untilExpiry));
      this.wake = () => {
        clearTimeout(timer);
        this.wake = null;
        resolve(true);
      };
    });
  }

  private async sendCheckpoint(full: boolean): Promise<void> {
    // better-sqlite3 is synchronous, so these reads see one consistent state of the log.
    const lastOpId = this.store.lastOpId();
    const states = this.store.bucketStates(this.buckets.map((b) => b.name));
    const writeCheckpoint = this.store.writeCheckpoint(this.claims.sub);
    this.dirty.clear();
    this.writeCheckpointDirty = false;

    const describe = (i: number) => ({
      bucket: states[i]!.name,
      checksum: states[i]!.checksum,
      count: states[i]!.count,
      priority: this.buckets[i]!.priority,
    });
    const changed = states
      .map((state, i) => ({ state, i }))
      .filter(({ state }) => {
        const known = this.known.get(state.name);
        return !known || known.checksum !== state.checksum || known.count !== state.count;
      });
    if (!full && changed.length === 0 && writeCheckpoint === this.sentWriteCheckpoint) return;

    const header: SyncLine = { last_op_id: String(lastOpId) };
    if (writeCheckpoint !== null) header.write_checkpoint = String(writeCheckpoint);
    if (full) {
      await this.sink.send({ checkpoint: { ...header, buckets: states.map((_, i) => describe(i)) } });
    } else {
      await this.sink.send({
        checkpoint_diff: { ...header, updated_buckets: changed.map(({ i }) => describe(i)), removed_buckets: [] },
      });
    }
    this.sentWriteCheckpoint = writeCheckpoint;
    for (const state of states) this.known.set(state.name, { checksum: state.checksum, count: state.count });

    const priorities = [...new Set(this.buckets.map((b) => b.priority))].sort((a, b) => a - b);
    for (const priority of priorities) {
      for (const bucket of this.buckets.filter((b) => b.priority === priority)) {
        if (!(await this.sendBucketData(bucket.name, lastOpId))) return;
      }
      const last = priority === priorities[priorities.length - 1];
      if (!last) await this.sink.send({ partial_checkpoint_complete: { last_op_id: String(lastOpId), priority } });
    }
    await this.sink.send({ checkpoint_complete: { last_op_id: String(lastOpId) } });
  }

  private async sendBucketData(bucket: string, upTo: number): Promise<boolean> {
    let after = this.sent.get(bucket) ?? 0;
    while (after < upTo) {
      if (this.isDone() || this.expired()) return false;
      const { ops, hasMore } = this.nextLine(bucket, after, upTo);
      if (ops.length === 0) break;
      const nextAfter = ops[ops.length - 1]!.op_id;
      await this.sink.send({ data: { bucket, after: String(after), next_after: String(nextAfter), has_more: hasMore, data: ops } });
      after = Number(nextAfter);
      this.sent.set(bucket, after);
      if (!hasMore) break;
    }
    this.sent.set(bucket, Math.max(after, this.sent.get(bucket) ?? 0));
    return true;
  }

  /**
   * The operations of one data line: as many as fit in opsPerLine and in the line's bytes of BSON (the line's
   * frame counted with them), but always at least one, so that a row larger than a line still goes out whole.
   * A stream's lines grow from firstLineBytes to bytesPerLine: a client starts on its first rows while the
   * next lines are read and on their way, instead of waiting for a whole 4 MiB line first.
   */
  private nextLine(bucket: string, after: number, upTo: number): { ops: SyncLine[]; hasMore: boolean } {
    const { opsPerLine } = this.options;
    const bytesPerLine = this.lineBytes;
    this.lineBytes = Math.min(this.lineBytes * 2, this.options.bytesPerLine);
    // The frame of the line with the longest op ids it can carry, and an empty operation list.
    let bytes = calculateObjectSize({ data: { bucket, after: String(after), next_after: String(upTo), has_more: false, data: [] } });
    const ops: SyncLine[] = [];
    // The rows are read one by one and the read stops at the first that does not fit: nothing waits here.
    for (const entry of this.store.opsAfter(bucket, after, upTo)) {
      const op = encodeOp(entry);
      // An array element: type byte, its index as a key with its terminator, the document.
      const size = 1 + String(ops.length).length + 1 + calculateObjectSize(op);
      if (ops.length === opsPerLine || (ops.length > 0 && bytes + size > bytesPerLine)) return { ops, hasMore: true };
      ops.push(op);
      bytes += size;
    }
    return { ops, hasMore: false };
  }
}
