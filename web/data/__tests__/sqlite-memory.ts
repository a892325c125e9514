// A real SQLite (the WebAssembly build the app ships) in memory, with plain
// tables for the application's schema, behind the database interface of the
// query modules. Records every statement for assertions.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import SQLiteESMFactory from '@journeyapps/wa-sqlite/dist/wa-sqlite.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { AppSchema } from '../database/schema';
import type { TaskDatabase, TaskTransaction } from '../records/tasks';

// Every table of the application's schema, with all of its columns.
const TABLES: Record<string, string[]> = Object.fromEntries(
  AppSchema.tables.map((table) => [table.name, table.columns.map((column) => column.name)]),
);

export type Statement = { sql: string; parameters: unknown[]; inTransaction: boolean };

export type MemoryTransaction = TaskTransaction & { getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]> };

export type MemoryDatabase = Omit<TaskDatabase, 'writeTransaction'> & {
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
  writeTransaction: <Result>(callback: (tx: MemoryTransaction) => Promise<Result>) => Promise<Result>;
  statements: Statement[];
  transactions: number;
  /** Makes the next statement whose text contains `fragment` fail. */
  failNext: (fragment: string) => void;
};

const require = createRequire(import.meta.url);

export type WasmSqlite = {
  sqlite3: SQLiteAPI;
  handle: number;
  /** Runs every statement of `sql`, binding `parameters` to each, and returns the rows. */
  all: <Row = Record<string, unknown>>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

/** The app's WebAssembly SQLite on a memory database; `syncCore` registers the linked-in sync core. */
export async function openWasmSqlite({ syncCore = false }: { syncCore?: boolean } = {}): Promise<WasmSqlite> {
  const root = dirname(require.resolve('@journeyapps/wa-sqlite/package.json'));
  const module = await SQLiteESMFactory({ wasmBinary: readFileSync(join(root, 'dist', 'wa-sqlite.wasm')) });
  if (syncCore) module.ccall('powersync_init_static', 'int', []);
  const sqlite3 = SQLite.Factory(module);
  const handle = await sqlite3.open_v2(':memory:');
  const all = async <Row,>(sql: string, parameters: unknown[] = []): Promise<Row[]> => {
    const rows: Row[] = [];
    for await (const statement of sqlite3.statements(handle, sql)) {
      if (parameters.length > 0) sqlite3.bind_collection(statement, parameters as SQLiteCompatibleType[]);
      const names = sqlite3.column_names(statement);
      while ((await sqlite3.step(statement)) === SQLite.SQLITE_ROW) {
        const values = sqlite3.row(statement);
        rows.push(Object.fromEntries(names.map((name, i) => [name, values[i]])) as Row);
      }
    }
    return rows;
  };
  return { sqlite3, handle, all };
}

export async function openMemoryDatabase(): Promise<MemoryDatabase> {
  const { sqlite3, handle, all } = await openWasmSqlite();
  for (const [table, columns] of Object.entries(TABLES)) {
    await sqlite3.exec(handle, `CREATE TABLE "${table}" (id TEXT PRIMARY KEY NOT NULL, ${columns.map((c) => `"${c}"`).join(', ')})`);
  }

  let inTransaction = false;
  let failing: string | null = null;
  const statements: Statement[] = [];
  // One statement at a time, as the sync client's lock does.
  let queue: Promise<unknown> = Promise.resolve();

  const run = async <Row>(sql: string, parameters: unknown[] = []): Promise<Row[]> => {
    if (failing !== null && sql.includes(failing)) {
      failing = null;
      throw new Error('injected failure');
    }
    return all<Row>(sql, parameters);
  };

  const recorded = async <Row>(sql: string, parameters: unknown[] = []) => {
    statements.push({ sql, parameters, inTransaction });
    return run<Row>(sql, parameters);
  };

  const context: MemoryTransaction = {
    execute: (sql, parameters) => recorded(sql, parameters),
    getAll: <Row>(sql: string, parameters?: unknown[]) => recorded<Row>(sql, parameters),
    getOptional: async <Row>(sql: string, parameters?: unknown[]) => (await recorded<Row>(sql, parameters))[0] ?? null,
  };

  const database: MemoryDatabase = {
    ...context,
    getAll: (sql, parameters) => run(sql, parameters),
    statements,
    transactions: 0,
    failNext: (fragment) => {
      failing = fragment;
    },
    writeTransaction: <Result>(callback: (tx: MemoryTransaction) => Promise<Result>) => {
      const next = queue.then(async () => {
        database.transactions += 1;
        await run('BEGIN');
        inTransaction = true;
        try {
          const result = await callback(context);
          await run('COMMIT');
          return result;
        } catch (error) {
          await run('ROLLBACK');
          throw error;
        } finally {
          inTransaction = false;
        }
      });
      queue = next.catch(() => undefined);
      return next;
    },
  };
  return database;
}
