// Record search of the command palette: one fixed statement per kind.
import { searchPatterns } from '../../shared/search-patterns';
import type { PaletteRecordKind } from './palette-kinds';

export { searchPatterns };

export const MIN_SEARCH_LENGTH = 2;
export const SEARCH_LIMIT = 5;

// The order in which the kinds appear in the palette's list.
export const PALETTE_RESULT_ORDER: readonly PaletteRecordKind[] = ['deals', 'leads', 'projects', 'companies', 'contacts', 'tasks', 'invoices'];

export type SearchRow = { id: string; label: string | null; sub: string | null };
export type Statement = { sql: string; params: unknown[] };

// Matches nothing and reads no table, so it never re-runs.
export const IDLE_STATEMENT: Statement = { sql: 'SELECT NULL AS id, NULL AS label, NULL AS sub WHERE 0', params: [] };

type KindQuery = { select: string; from: string; columns: readonly string[]; where?: string; order: string };

const KIND_QUERIES: Record<PaletteRecordKind, KindQuery> = {
  deals: { select: 'id, title AS label, NULL AS sub', from: '"Deal"', columns: ['title'], where: 'closedAt IS NULL', order: 'updatedAt DESC' },
  leads: {
    select: "id, COALESCE(name, email, 'Без имени') AS label, email AS sub",
    from: '"Lead"',
    columns: ['name', 'email', 'phone'],
    order: 'createdAt DESC',
  },
  companies: { select: 'id, name AS label, industry AS sub', from: '"Company"', columns: ['name', 'industry'], order: 'name COLLATE NOCASE' },
  contacts: {
    select: "id, TRIM(firstName || ' ' || COALESCE(lastName, '')) AS label, email AS sub",
    from: '"Contact"',
    columns: ['firstName', 'lastName', 'email', 'phone'],
    order: 'firstName COLLATE NOCASE',
  },
  tasks: { select: 'id, title AS label, NULL AS sub', from: '"Task"', columns: ['title'], order: 'updatedAt DESC' },
  projects: { select: 'id, name AS label, status AS sub', from: '"Project"', columns: ['name'], order: 'createdAt DESC' },
  invoices: {
    select: 'i.id AS id, i.number AS label, c.name AS sub',
    from: '"Invoice" i LEFT JOIN "Company" c ON c.id = i.companyId',
    columns: ['i.number'],
    order: 'i.issueDate DESC',
  },
};

export function searchText(query: string): string | null {
  const trimmed = query.trim();
  return trimmed.length >= MIN_SEARCH_LENGTH ? trimmed : null;
}

export function paletteSearchStatement(kind: PaletteRecordKind, query: string, enabled = true): Statement {
  const text = searchText(query);
  if (!enabled || text === null) return IDLE_STATEMENT;
  const kindQuery = KIND_QUERIES[kind];
  const patterns = searchPatterns(text);
  const match = kindQuery.columns.map((column) => patterns.map(() => `${column} LIKE ?`).join(' OR ')).join(' OR ');
  const conditions = kindQuery.where ? `${kindQuery.where} AND (${match})` : `(${match})`;
  return {
    sql: `SELECT ${kindQuery.select} FROM ${kindQuery.from} WHERE ${conditions} ORDER BY ${kindQuery.order} LIMIT ${SEARCH_LIMIT}`,
    params: kindQuery.columns.flatMap(() => patterns),
  };
}

export function toSearchRows(rows: readonly unknown[] | undefined): SearchRow[] {
  if (!Array.isArray(rows)) return [];
  const result: SearchRow[] = [];
  for (const row of rows) {
    const { id, label, sub } = (row ?? {}) as Record<string, unknown>;
    if (typeof id !== 'string' || id === '') continue;
    result.push({ id, label: typeof label === 'string' ? label : null, sub: typeof sub === 'string' && sub !== '' ? sub : null });
  }
  return result;
}
