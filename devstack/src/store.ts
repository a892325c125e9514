import Database from 'better-sqlite3';
import { createHash, randomBytes } from 'node:crypto';
import { EventEmitter } from 'node:events';
import { CORE_TABLES, quoteName, TABLES, type TableDef } from './tables.js';

export type Row = Record<string, string | number | null>;
export type OpKind = 'PUT' | 'REMOVE' | 'MOVE' | 'CLEAR';

export type BucketState = { name: string; priority: number; checksum: number; count: number; lastOp: number };

export type OplogEntry = {
  op_id: number;
  op: OpKind;
  object_type: string | null;
  object_id: string | null;
  data: string | null;
  checksum: number;
};

/** A row's newest operation in a bucket; the row's operations before it are superseded. */
type Superseded = { bucket: string; table: string; id: string; before: number };

/** What one committed transaction changed, for the open sync streams. */
export type ChangeEvent = { buckets: Set<string>; writeCheckpointUsers: Set<string> };

export function bucketsOf(orgId: string): { name: string; priority: number }[] {
  return [
    { name: `org_core[${JSON.stringify(orgId)}]`, priority: 1 },
    { name: `org_data[${JSON.stringify(orgId)}]`, priority: 3 },
  ];
}

export function bucketFor(table: string, orgId: string): { name: string; priority: number } {
  const [core, data] = bucketsOf(orgId);
  return CORE_TABLES.has(table) ? core! : data!;
}

/** Per-operation checksum: the first four bytes of a SHA-256 of what the operation says, unsigned. */
export function opChecksum(op: string, table: string, id: string, data: string | null): number {
  return createHash('sha256').update(`${op}\u0000${table}\u0000${id}\u0000${data ?? ''}`).digest().readUInt32BE(0);
}

export function addChecksums(a: number, b: number): number {
  return (a + b) >>> 0;
}

function rowDocument(def: TableDef, row: Row): string {
  const doc: Row = { id: row.id as string };
  for (const column of Object.keys(def.columns)) {
    const value = row[column];
    if (value !== null && value !== undefined) doc[column] = value;
  }
  return JSON.stringify(doc);
}

const APP_SCHEMA = `
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS organizations (id TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, passwordHash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS memberships (
  userId TEXT PRIMARY KEY, accountId TEXT NOT NULL, organizationId TEXT NOT NULL, position INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS memberships_account ON memberships (accountId, position);
CREATE TABLE IF NOT EXISTS sessions (
  tokenDigest TEXT PRIMARY KEY, userId TEXT NOT NULL, expiresAt INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notifications (
  id TEXT PRIMARY KEY, userId TEXT NOT NULL, title TEXT NOT NULL, body TEXT, link TEXT,
  isRead INTEGER NOT NULL DEFAULT 0, createdAt TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_user ON notifications (userId, createdAt);
CREATE TABLE IF NOT EXISTS write_checkpoints (userId TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS oplog (
  op_id INTEGER PRIMARY KEY AUTOINCREMENT, bucket TEXT NOT NULL, op TEXT NOT NULL,
  object_type TEXT, object_id TEXT, data TEXT, checksum INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS oplog_bucket ON oplog (bucket, op_id);
CREATE INDEX IF NOT EXISTS oplog_object ON oplog (bucket, object_type, object_id) WHERE object_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS buckets (
  name TEXT PRIMARY KEY, priority INTEGER NOT NULL, checksum INTEGER NOT NULL, count INTEGER NOT NULL,
  lastOp INTEGER NOT NULL);
`;

function crmSchema(): string {
  return TABLES.map((def) => {
    const columns = Object.entries(def.columns).map(([name, type]) => `${quoteName(name)} ${type}`);
    const indexes = def.indexes.map(
      (column) =>
        `CREATE INDEX IF NOT EXISTS ${quoteName(`${def.name}by${column}`)} ON ${quoteName(def.name)} (${quoteName(column)});`,
    );
    return [`CREATE TABLE IF NOT EXISTS ${quoteName(def.name)} ("id" TEXT PRIMARY KEY, ${columns.join(', ')});`, ...indexes].join('\n');
  }).join('\n');
}

/**
 * The backend's database: accounts, sessions and notifications, the CRM rows, and the operation log that the
 * sync service streams from. Every row change goes through putRow/deleteRow so that the log never misses one.
 */
export class Store extends EventEmitter {
  readonly db: Database.Database;
  readonly syncSecret: Buffer;
  private pending: ChangeEvent | null = null;
  private depth = 0;
  /** While set, the streams read this state of the log, and the changes made meanwhile wait in `change`. */
  private hold: { lastOpId: number; buckets: Map<string, BucketState>; change: ChangeEvent; superseded: Superseded[] } | null = null;
  private writers: Promise<unknown> = Promise.resolve();

  constructor(file: string) {
    super();
    this.setMaxListeners(0);
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('synchronous = NORMAL');
    this.db.exec(APP_SCHEMA);
    this.db.exec(crmSchema());
    let secret = this.db.prepare('SELECT value FROM meta WHERE key = ?').get('syncSecret') as { value: string } | undefined;
    if (!secret) {
      secret = { value: randomBytes(32).toString('hex') };
      this.db.prepare('INSERT INTO meta (key, value) VALUES (?, ?)').run('syncSecret', secret.value);
    }
    this.syncSecret = Buffer.from(secret.value, 'hex');
  }

  private statements = new Map<string, Database.Statement>();

  /** Prepared statements are cached by their text, which only ever comes from fixed names. */
  stmt(sql: string): Database.Statement {
    let statement = this.statements.get(sql);
    if (!statement) {
      statement = this.db.prepare(sql);
      this.statements.set(sql, statement);
    }
    return statement;
  }

  close(): void {
    this.db.close();
  }

  /** Runs fn in one transaction; the streams hear of its changes only after the commit. */
  transaction<T>(fn: () => T): T {
    const outer = this.depth === 0;
    if (outer) this.pending = { buckets: new Set(), writeCheckpointUsers: new Set() };
    this.depth++;
    let result: T;
    try {
      result = this.db.transaction(fn)();
    } catch (error) {
      if (outer) this.pending = null;
      throw error;
    } finally {
      this.depth--;
    }
    if (outer) {
      const change = this.pending!;
      this.pending = null;
      if (this.hold) {
        for (const bucket of change.buckets) this.hold.change.buckets.add(bucket);
        for (const user of change.writeCheckpointUsers) this.hold.change.writeCheckpointUsers.add(user);
      } else if (change.buckets.size || change.writeCheckpointUsers.size) {
        this.emit('change', change);
      }
    }
    return result;
  }

  /** Runs the writers one after another, in the order they asked: what one checked stays so until it has applied. */
  serialized<T>(fn: () => Promise<T> | T): Promise<T> {
    const run = this.writers.then(fn);
    this.writers = run.catch(() => undefined);
    return run;
  }

  /**
   * Runs fn, which commits several transactions, as one change for the streams: until it has finished they read
   * the log as it was before it, then they hear of everything at once. A client never downloads half of it.
   */
  async held<T>(fn: () => Promise<T>): Promise<T> {
    if (this.hold) throw new Error('Store.held does not nest');
    const buckets = this.stmt('SELECT name, priority, checksum, count, lastOp FROM buckets').all() as BucketState[];
    this.hold = {
      lastOpId: this.lastOpId(),
      buckets: new Map(buckets.map((b) => [b.name, b])),
      change: { buckets: new Set(), writeCheckpointUsers: new Set() },
      superseded: [],
    };
    try {
      return await fn();
    } finally {
      const { change, superseded } = this.hold;
      this.hold = null;
      // Until now the streams served the versions before the request; only now may they go.
      if (superseded.length) this.db.transaction(() => superseded.forEach((entry) => this.compact(entry)))();
      if (change.buckets.size || change.writeCheckpointUsers.size) this.emit('change', change);
    }
  }

  private changed(): ChangeEvent {
    if (!this.pending) throw new Error('row changes must run inside Store.transaction');
    return this.pending;
  }

  getRow(def: TableDef, id: string): Row | undefined {
    return this.stmt(`SELECT * FROM ${quoteName(def.name)} WHERE "id" = ?`).get(id) as Row | undefined;
  }

  /** Insert or replace a whole row (every declared column; absent ones become NULL). */
  putRow(def: TableDef, row: Row): void {
    const columns = ['id', ...Object.keys(def.columns)];
    const sql = `INSERT OR REPLACE INTO ${quoteName(def.name)} (${columns.map(quoteName).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`;
    this.stmt(sql).run(columns.map((c) => row[c] ?? null));
    const orgId = row.organizationId as string;
    const data = rowDocument(def, row);
    this.appendOp(bucketFor(def.name, orgId), 'PUT', def.name, row.id as string, data);
  }

  deleteRow(def: TableDef, id: string, orgId: string): void {
    this.stmt(`DELETE FROM ${quoteName(def.name)} WHERE "id" = ?`).run(id);
    this.appendOp(bucketFor(def.name, orgId), 'REMOVE', def.name, id, null);
  }

  private appendOp(bucket: { name: string; priority: number }, op: OpKind, table: string | null, id: string | null, data: string | null, checksum?: number): void {
    const sum = checksum ?? opChecksum(op, table ?? '', id ?? '', data);
    const info = this.stmt('INSERT INTO oplog (bucket, op, object_type, object_id, data, checksum) VALUES (?, ?, ?, ?, ?, ?)').run(
      bucket.name,
      op,
      table,
      id,
      data,
      sum,
    );
    const opId = Number(info.lastInsertRowid);
    if (table !== null && id !== null) {
      const entry = { bucket: bucket.name, table, id, before: opId };
      if (this.hold) this.hold.superseded.push(entry);
      else this.compact(entry);
    }
    const state = this.stmt('SELECT checksum, count FROM buckets WHERE name = ?').get(bucket.name) as
      | { checksum: number; count: number }
      | undefined;
    // A CLEAR starts the bucket over: the client drops everything before it and keeps only its checksum.
    const base = op === 'CLEAR' || !state ? { checksum: 0, count: 0 } : state;
    this.stmt('INSERT OR REPLACE INTO buckets (name, priority, checksum, count, lastOp) VALUES (?, ?, ?, ?, ?)')
      .run(bucket.name, bucket.priority, addChecksums(base.checksum, sum), base.count + 1, opId);
    this.changed().buckets.add(bucket.name);
  }

  /**
   * Keeps one version of a row in the log: the earlier operations of the row become MOVE, which keeps their
   * place and checksum (a client that already had them counted them; a new one counts the MOVE instead) but
   * none of their data. So a fresh client downloads each row once, however often it was changed.
   */
  private compact({ bucket, table, id, before }: Superseded): void {
    this.stmt(
      "UPDATE oplog SET op = 'MOVE', object_type = NULL, object_id = NULL, data = NULL WHERE bucket = ? AND object_type = ? AND object_id = ? AND op_id < ?",
    ).run(bucket, table, id, before);
  }

  /** Empties every CRM table; open clients get a CLEAR per bucket so they drop what they hold. */
  clearAllRows(): void {
    for (const def of TABLES) this.stmt(`DELETE FROM ${quoteName(def.name)}`).run();
    const buckets = this.stmt('SELECT name, priority FROM buckets').all() as { name: string; priority: number }[];
    this.stmt('DELETE FROM oplog').run();
    this.stmt('DELETE FROM buckets').run();
    for (const bucket of buckets) this.appendOp(bucket, 'CLEAR', null, null, null, 0);
  }

  bucketStates(names: string[]): BucketState[] {
    const held = this.hold;
    if (held) return names.map((name) => held.buckets.get(name) ?? { name, priority: 0, checksum: 0, count: 0, lastOp: 0 });
    const get = this.stmt('SELECT name, priority, checksum, count, lastOp FROM buckets WHERE name = ?');
    return names.map((name) => (get.get(name) as BucketState | undefined) ?? { name, priority: 0, checksum: 0, count: 0, lastOp: 0 });
  }

  lastOpId(): number {
    if (this.hold) return this.hold.lastOpId;
    const row = this.stmt("SELECT seq FROM sqlite_sequence WHERE name = 'oplog'").get() as { seq: number } | undefined;
    return row?.seq ?? 0;
  }

  /** The bucket's operations after `after` up to `upTo` in order, read lazily so that a caller may stop early. */
  opsAfter(bucket: string, after: number, upTo: number): IterableIterator<OplogEntry> {
    return this.stmt(
      'SELECT op_id, op, object_type, object_id, data, checksum FROM oplog WHERE bucket = ? AND op_id > ? AND op_id <= ? ORDER BY op_id',
    ).iterate(bucket, after, upTo) as IterableIterator<OplogEntry>;
  }

  writeCheckpoint(userId: string): number | null {
    const row = this.stmt('SELECT value FROM write_checkpoints WHERE userId = ?').get(userId) as { value: number } | undefined;
    return row?.value ?? null;
  }

  nextWriteCheckpoint(userId: string): number {
    return this.transaction(() => {
      const next = (this.writeCheckpoint(userId) ?? 0) + 1;
      this.stmt('INSERT OR REPLACE INTO write_checkpoints (userId, value) VALUES (?, ?)').run(userId, next);
      this.changed().writeCheckpointUsers.add(userId);
      return next;
    });
  }
}
