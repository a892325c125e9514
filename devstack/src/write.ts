import { bucketFor, type Row, type Store } from './store.js';
import { rowLineBytes, SYNC_LINE_BYTES } from './sync.js';
import { findTable, GATE_ROLES, hasColumn, quoteName, WRITE_RULES, type TableDef, type WriteGate } from './tables.js';

export type UploadOp = { op: 'PUT' | 'PATCH' | 'DELETE'; table: TableDef; id: string; data: Row | null };
/**
 * Who writes: `upload` is a client's queued change, limited to what the client may change; `backend` is the
 * backend's own write (the test controls play it), which also manages people.
 */
export type WriteContext = { userId: string; organizationId: string; role: string | null; origin: 'upload' | 'backend' };

export class WriteRefused extends Error {
  constructor(
    readonly status: number,
    message: string,
    /** Further members of the JSON answer: the bound that was passed, the table and column. */
    readonly details: Record<string, string | number> = {},
  ) {
    super(message);
  }
}

/** What one write request may hold; the body's bound in bytes is BODY_LIMITS.upload. */
export const WRITE_LIMITS = { ops: 10_000, valueBytes: 1024 * 1024, rowLineBytes: SYNC_LINE_BYTES } as const;

const MAX_ID_LENGTH = 200;
/** A request up to this size applies in one go, checked as it applies: a few milliseconds. */
const SMALL_REQUEST_OPS = 100;
/** Work done between two turns of the event loop: short enough to go unnoticed by the other clients. */
const SLICE_MS = 15;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function refuse(index: number, message: string): never {
  throw new WriteRefused(400, `ops[${index}]: ${message}`);
}

/** Checks the shape of every operation before anything is applied; names are only ever looked up, never trusted. */
export function parseOps(body: unknown): UploadOp[] {
  if (!isPlainObject(body) || !Array.isArray(body.ops)) throw new WriteRefused(400, 'body must be {"ops": [...]}');
  if (body.ops.length > WRITE_LIMITS.ops) {
    throw new WriteRefused(413, `Too many operations: at most ${WRITE_LIMITS.ops} a request`, { limit: WRITE_LIMITS.ops, count: body.ops.length });
  }
  return body.ops.map((raw: unknown, index: number): UploadOp => {
    if (!isPlainObject(raw)) refuse(index, 'not an object');
    const { op, table, id, data } = raw;
    if (op !== 'PUT' && op !== 'PATCH' && op !== 'DELETE') refuse(index, 'op must be PUT, PATCH or DELETE');
    const def = findTable(table);
    if (!def) refuse(index, 'unknown table');
    if (typeof id !== 'string' || id === '' || id.length > MAX_ID_LENGTH) refuse(index, 'id must be a non-empty text');
    if (data !== null && data !== undefined && !isPlainObject(data)) refuse(index, 'data must be an object or null');
    if (op === 'DELETE' || !data) return { op, table: def, id, data: null };
    const values: Row = {};
    for (const [column, value] of Object.entries(data)) {
      if (column === 'id') {
        if (value !== id) refuse(index, 'data.id differs from id');
        continue;
      }
      if (!hasColumn(def, column)) refuse(index, `unknown column for ${def.name}`);
      const valid = value === null || typeof value === 'string' || (typeof value === 'number' && Number.isFinite(value));
      if (!valid) refuse(index, `value of ${column} must be a text, a number or null`);
      // Bounded values keep every row within what a sync line can carry to the client.
      if (typeof value === 'string' && value.length > WRITE_LIMITS.valueBytes / 3 && Buffer.byteLength(value, 'utf8') > WRITE_LIMITS.valueBytes) {
        throw new WriteRefused(400, `ops[${index}]: value of ${def.name}.${column} is larger than ${WRITE_LIMITS.valueBytes} bytes`, {
          table: def.name,
          column,
          limit: WRITE_LIMITS.valueBytes,
        });
      }
      values[column] = value as string | number | null;
    }
    return { op, table: def, id, data: values };
  });
}

function foreign(): never {
  throw new WriteRefused(403, 'row belongs to another organisation');
}

const GATE_REFUSALS: Record<WriteGate, (table: string) => string> = {
  managers: (table) => `only an owner, administrator or manager may change ${table} rows`,
  admins: (table) => `only an owner or administrator may change ${table} rows`,
  backend: (table) => `${table} rows are managed by the backend`,
};

function checkRole(ctx: WriteContext, op: UploadOp): void {
  if (ctx.origin !== 'upload') return;
  const gate = WRITE_RULES[op.table.name]?.[op.op];
  if (gate && !GATE_ROLES[gate].has(ctx.role ?? '')) throw new WriteRefused(403, GATE_REFUSALS[gate](op.table.name));
}

/** What the team dialog writes; role, access and identity of people are managed by the backend alone. */
const USER_EDITABLE_COLUMNS = new Set(['jobTitle', 'hourlyRate', 'monthlyRevenueGoal']);

function checkUserChange(ctx: WriteContext, data: Row | null): void {
  if (ctx.origin !== 'upload') return;
  const refused = Object.keys(data ?? {}).filter((column) => !USER_EDITABLE_COLUMNS.has(column));
  if (refused.length) throw new WriteRefused(403, `users accept changes of jobTitle, hourlyRate and monthlyRevenueGoal only, not ${refused.join(', ')}`);
}

/** The bytes that one present column adds to a row's document: as stored, and escaped once more in a JSON line. */
type ColumnBytes = { doc: number; json: number };
type RowBytes = Map<string, ColumnBytes>;

function columnBytes(column: string, value: string | number): ColumnBytes {
  const member = `,${JSON.stringify(column)}:${JSON.stringify(value)}`;
  return { doc: Buffer.byteLength(member), json: Buffer.byteLength(JSON.stringify(member)) - 2 };
}

function setColumns(bytes: RowBytes, row: Row): void {
  for (const [column, value] of Object.entries(row)) {
    if (value === null || value === undefined) bytes.delete(column);
    else bytes.set(column, columnBytes(column, value));
  }
}

/**
 * The sizes of the rows a request writes, as its operations so far leave them, so that every operation is
 * checked against the row it makes before any is applied. Sizes, not rows: a request of 10,000 changes of
 * large rows would otherwise hold all of them at once.
 */
class RequestRows {
  private readonly rows = new Map<string, RowBytes | null>();

  constructor(private readonly store: Store) {}

  /** Refuses the operation when the row it leaves would not fit in one line of the sync stream. */
  check(ctx: WriteContext, { op, table, id, data }: UploadOp, index: number): void {
    const key = `${table.name}/${id}`;
    let bytes = this.rows.get(key);
    if (bytes === undefined) {
      const stored = this.store.getRow(table, id);
      bytes = stored ? new Map() : null;
      if (bytes && stored) setColumns(bytes, stored);
    }
    if (op === 'DELETE' || (op === 'PATCH' && !bytes)) {
      this.rows.set(key, op === 'DELETE' ? null : bytes);
      return;
    }
    if (op === 'PUT' || !bytes) bytes = new Map();
    setColumns(bytes, { ...data, id, organizationId: ctx.organizationId });
    this.rows.set(key, bytes);
    let doc = 1;
    let json = 1;
    for (const column of bytes.values()) {
      doc += column.doc;
      json += column.json;
    }
    const size = rowLineBytes(bucketFor(table.name, ctx.organizationId).name, table.name, id, doc, json);
    if (size > WRITE_LIMITS.rowLineBytes) {
      throw new WriteRefused(
        413,
        `ops[${index}]: row ${table.name}/${id} would take ${size} bytes in a sync line, more than ${WRITE_LIMITS.rowLineBytes}`,
        { table: table.name, limit: WRITE_LIMITS.rowLineBytes, bytes: size },
      );
    }
  }
}

/** Applies the operations in order in one transaction: all of them or, on any refusal, none. */
export function applyOps(store: Store, ctx: WriteContext, ops: UploadOp[]): void {
  const rows = new RequestRows(store);
  store.transaction(() => {
    ops.forEach((op, index) => {
      checkOne(store, ctx, op);
      rows.check(ctx, op, index);
      applyOne(store, ctx, op);
    });
  });
}

const nextTurn = () => new Promise<void>((resolve) => setImmediate(resolve));

/**
 * Applies a client's request without holding up the other clients: every operation is checked first, so that
 * a refusal comes before anything is written; then they are applied in order in slices of SLICE_MS, each one
 * transaction, with the event loop free between them. The streams see none of it until the last slice is in
 * (Store.held). Callers run it inside Store.serialized, so no other write changes what the checks saw.
 */
export async function applyUpload(store: Store, ctx: WriteContext, ops: UploadOp[]): Promise<void> {
  if (ops.length <= SMALL_REQUEST_OPS) return applyOps(store, ctx, ops);
  const rows = new RequestRows(store);
  await inSlices(ops, (op, index) => {
    checkOne(store, ctx, op);
    rows.check(ctx, op, index);
  });
  await store.held(() => inSlices(ops, (op) => applyOne(store, ctx, op), (slice) => store.transaction(slice)));
}

/** Runs `each` over the operations in order, giving the event loop a turn every SLICE_MS; `wrap` holds one slice. */
async function inSlices(ops: UploadOp[], each: (op: UploadOp, index: number) => void, wrap: (slice: () => void) => void = (slice) => slice()): Promise<void> {
  let next = 0;
  while (next < ops.length) {
    if (next > 0) await nextTurn();
    wrap(() => {
      const until = performance.now() + SLICE_MS;
      do {
        each(ops[next]!, next);
        next++;
      } while (next < ops.length && performance.now() < until);
    });
  }
}

/**
 * The refusals of one operation. What they read cannot be changed by the request's own earlier operations
 * (those write rows of the writer's organisation only), so checking all before applying any is the same as
 * checking each as it applies.
 */
function checkOne(store: Store, ctx: WriteContext, upload: UploadOp): void {
  const { op, table, id, data } = upload;
  const org = ctx.organizationId;
  const existing = store.getRow(table, id);
  if (existing && existing.organizationId !== org) foreign();
  if (data && 'organizationId' in data && data.organizationId !== null && data.organizationId !== org) foreign();
  checkRole(ctx, upload);
  if (table.name === 'User') {
    // People join an organisation through the backend, never through a synced insert, and leave it there too.
    if (op === 'DELETE' || (op === 'PUT' && !existing)) throw new WriteRefused(403, 'users are managed by the backend');
    if (op === 'PATCH') checkUserChange(ctx, data);
  }
}

function applyOne(store: Store, ctx: WriteContext, { op, table, id, data }: UploadOp): void {
  const org = ctx.organizationId;
  const existing = store.getRow(table, id);
  switch (op) {
    case 'PUT':
      store.putRow(table, { ...data, id, organizationId: org });
      return;
    case 'PATCH':
      // The row may have been deleted on another device meanwhile: nothing left to change.
      if (!existing) return;
      store.putRow(table, { ...existing, ...data, id, organizationId: org });
      return;
    case 'DELETE':
      if (!existing) return;
      deleteWithCascade(store, table, id, org);
      return;
  }
}

function childIds(store: Store, tableName: string, column: string, parentId: string, org: string): string[] {
  const def = findTable(tableName)!;
  return (
    store.stmt(`SELECT "id" FROM ${quoteName(def.name)} WHERE ${quoteName(column)} = ? AND "organizationId" = ?`).all(parentId, org) as { id: string }[]
  ).map((row) => row.id);
}

const TASK_PARTS = ['ChecklistItem', 'TaskComment', 'TaskReminder', 'TimeLog'];

/** Rows that go with a deleted row: [table, column that points at the parent]. */
const CASCADES: Record<string, [string, string][]> = {
  Project: [['Task', 'projectId']],
  Task: [['Task', 'parentId'], ...TASK_PARTS.map((part): [string, string] => [part, 'taskId'])],
  Deal: [['DealActivity', 'dealId'], ['DealItem', 'dealId']],
  Pipeline: [['Stage', 'pipelineId']],
};

/**
 * Deletes a row and what its delete confirmation promises goes with it. Walks with its own list instead of
 * recursion, so a chain of subtasks of any depth deletes like a shallow one; a loop of parents ends too.
 */
function deleteWithCascade(store: Store, table: TableDef, id: string, org: string): void {
  const seen = new Set<string>();
  const doomed: { table: TableDef; id: string }[] = [];
  const pending = [{ table, id }];
  while (pending.length) {
    const item = pending.pop()!;
    const key = `${item.table.name}/${item.id}`;
    if (seen.has(key)) continue;
    seen.add(key);
    doomed.push(item);
    for (const [name, column] of CASCADES[item.table.name] ?? []) {
      const def = findTable(name)!;
      for (const childId of childIds(store, name, column, item.id, org)) pending.push({ table: def, id: childId });
    }
    if (item.table.name === 'Company') {
      const contact = findTable('Contact')!;
      const contacts = store.stmt('SELECT * FROM "Contact" WHERE "companyId" = ? AND "organizationId" = ?').all(item.id, org) as Row[];
      for (const row of contacts) store.putRow(contact, { ...row, companyId: null });
    }
  }
  // Children go before their parents, as the recursive walk deleted them.
  for (let i = doomed.length - 1; i >= 0; i--) store.deleteRow(doomed[i]!.table, doomed[i]!.id, org);
}
