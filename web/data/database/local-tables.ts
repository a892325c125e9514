// Plain tables of our own beside the sync library's: not synchronised, and untouched by its clear,
// since it empties only its own tables. They keep what must survive a reload, a sign-out and a
// rebuild of the local copy: changes the backend refused, and how far a long upload got.

export type LocalTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

export type LocalTablesDatabase = LocalTransaction & {
  writeTransaction: <Result>(callback: (tx: LocalTransaction) => Promise<Result>) => Promise<Result>;
};

const SETUP = [
  `CREATE TABLE IF NOT EXISTS norvane_refused (
    id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id TEXT NOT NULL, owner_email TEXT, status INTEGER NOT NULL,
    error TEXT NOT NULL, refused_at TEXT NOT NULL, op TEXT NOT NULL, title TEXT)`,
  'CREATE INDEX IF NOT EXISTS norvane_refused_owner ON norvane_refused (owner_id, id)',
  'CREATE TABLE IF NOT EXISTS norvane_upload_progress (tx_key TEXT PRIMARY KEY, owner_id TEXT NOT NULL, settled INTEGER NOT NULL)',
];

const ready = new WeakMap<object, Promise<void>>();

/** Creates the tables once per database and page; a failed attempt is tried again next time. */
export function ensureLocalTables(database: LocalTablesDatabase): Promise<void> {
  let done = ready.get(database);
  if (!done) {
    done = database.writeTransaction(async (tx) => {
      for (const sql of SETUP) await tx.execute(sql);
    });
    ready.set(database, done);
    done.catch(() => ready.delete(database));
  }
  return done;
}
