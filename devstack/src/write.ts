import type { Row, Store } from './store.js';
import { findTable, hasColumn, quoteName, type TableDef } from './tables.js';

export type UploadOp = { op: 'PUT' | 'PATCH' | 'DELETE'; table: TableDef; id: string; data: Row | null };
export type WriteContext = { userId: string; organizationId: string };

export class WriteRefused extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

const MAX_ID_LENGTH = 200;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function refuse(index: number, message: string): never {
  throw new WriteRefused(400, `ops[${index}]: ${message}`);
}

/** Checks the shape of every operation before anything is applied; names are only ever looked up, never trusted. */
export function parseOps(body: unknown): UploadOp[] {
  if (!isPlainObject(body) || !Array.isArray(body.ops)) throw new WriteRefused(400, 'body must be {"ops": [...]}');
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
      values[column] = value as string | number | null;
    }
    return { op, table: def, id, data: values };
  });
}

function foreign(): never {
  throw new WriteRefused(403, 'row belongs to another organisation');
}

/** Applies the operations in order in one transaction: all of them or, on any refusal, none. */
export function applyOps(store: Store, ctx: WriteContext, ops: UploadOp[]): void {
  store.transaction(() => {
    for (const op of ops) applyOne(store, ctx, op);
  });
}

function applyOne(store: Store, ctx: WriteContext, { op, table, id, data }: UploadOp): void {
  const org = ctx.organizationId;
  const existing = store.getRow(table, id);
  if (existing && existing.organizationId !== org) foreign();
  if (data && 'organizationId' in data && data.organizationId !== null && data.organizationId !== org) foreign();
  if (table.name === 'User' && op !== 'PATCH' && !existing) {
    // People join an organisation through the backend, never through a synced insert.
    throw new WriteRefused(403, 'users are managed by the backend');
  }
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
      if (table.name === 'User') throw new WriteRefused(403, 'users are managed by the backend');
      deleteWithCascade(store, table, id, org, new Set());
      return;
  }
}

function children(store: Store, tableName: string, column: string, parentId: string, org: string): Row[] {
  const def = findTable(tableName)!;
  return store
    .stmt(`SELECT * FROM ${quoteName(def.name)} WHERE ${quoteName(column)} = ? AND "organizationId" = ?`)
    .all(parentId, org) as Row[];
}

const TASK_PARTS = ['ChecklistItem', 'TaskComment', 'TaskReminder', 'TimeLog'];

/** Deletes a row and what its delete confirmation promises goes with it. */
function deleteWithCascade(store: Store, table: TableDef, id: string, org: string, seen: Set<string>): void {
  const key = `${table.name}/${id}`;
  if (seen.has(key)) return;
  seen.add(key);
  const drop = (name: string, column: string) => {
    const def = findTable(name)!;
    for (const row of children(store, name, column, id, org)) deleteWithCascade(store, def, row.id as string, org, seen);
  };
  switch (table.name) {
    case 'Project':
      drop('Task', 'projectId');
      break;
    case 'Task':
      drop('Task', 'parentId');
      for (const part of TASK_PARTS) drop(part, 'taskId');
      break;
    case 'Deal':
      drop('DealActivity', 'dealId');
      drop('DealItem', 'dealId');
      break;
    case 'Pipeline':
      drop('Stage', 'pipelineId');
      break;
    case 'Company': {
      const contact = findTable('Contact')!;
      for (const row of children(store, 'Contact', 'companyId', id, org)) store.putRow(contact, { ...row, companyId: null });
      break;
    }
  }
  store.deleteRow(table, id, org);
}
