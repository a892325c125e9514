// End-to-end probe of what the screens rely on in the sync library's database calls, run inside the
// page so that it checks the web view's own engine: writers take turns, a failed statement rolls its
// transaction back, live queries see every commit, and a database closes and opens again. It works
// on a file of its own that is never connected, so nothing it writes is uploaded.
import { DASHBOARD_SQL } from '../data/records/dashboard-sql';
import { openLocalDatabase, type LocalDatabase } from '../data/database-registry';
import { addLocalIndexes } from '../data/database/local-indexes';
import { TASK_DUE_INDEX } from '../data/database/local-indexes';
import { MY_DAY_SQL } from '../data/records/my-day-sql';
import { OVERDUE_TASKS_SQL } from '../ui/shell/shell-queries';

const PROBE_FILE = 'norvane-probe.db';
const ROW = 'probe-task';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function title(database: LocalDatabase): Promise<string | null> {
  const row = await database.getOptional<{ title: string }>('SELECT title FROM "Task" WHERE id = ?', [ROW]);
  return row?.title ?? null;
}

/** Two write transactions asked for at once run one after the other, in the order asked. */
async function writersInTurn(database: LocalDatabase) {
  const steps: string[] = [];
  const writer = (name: string) =>
    database.writeTransaction(async (tx) => {
      steps.push(`${name} begins`);
      const row = await tx.get<{ title: string }>('SELECT title FROM "Task" WHERE id = ?', [ROW]);
      await pause(30);
      await tx.execute('UPDATE "Task" SET title = ? WHERE id = ?', [`${row.title}${name}`, ROW]);
      steps.push(`${name} ends`);
    });
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['', ROW]);
  await Promise.all([writer('A'), writer('B')]);
  // Single statements sent without waiting keep their order.
  await Promise.all([1, 2, 3, 4, 5, 6, 7, 8].map((n) => database.execute('UPDATE "Task" SET title = title || ? WHERE id = ?', [String(n), ROW])));
  return { steps, title: await title(database) };
}

/** A statement that fails inside a transaction undoes the transaction's earlier statements. */
async function failureRollsBack(database: LocalDatabase) {
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['before', ROW]);
  const error = await database
    .writeTransaction(async (tx) => {
      await tx.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['inside', ROW]);
      await tx.execute('INSERT INTO "no_such_table" (id) VALUES (1)');
    })
    .then(
      () => null,
      (reason: unknown) => String(reason),
    );
  return { failed: error !== null && error.includes('no_such_table'), titleAfter: await title(database) };
}

/** Every commit reaches a live query, and a transaction's inner states never do. */
async function liveQuerySeesCommits(database: LocalDatabase) {
  const seen: string[] = [];
  const controller = new AbortController();
  let wake: (() => void) | null = null;
  database.watch('SELECT title FROM "Task" WHERE id = ?', [ROW], {
    onResult: (result) => {
      const value = (result.rows?._array[0] as { title: string } | undefined)?.title ?? '';
      if (seen.at(-1) !== value) seen.push(value);
      wake?.();
    },
  }, { signal: controller.signal });
  const shown = async (value: string) => {
    const deadline = performance.now() + 10_000;
    while (seen.at(-1) !== value && performance.now() < deadline) await new Promise<void>((resolve) => {
      wake = resolve;
      setTimeout(resolve, 100);
    });
  };
  try {
    await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['0', ROW]);
    await shown('0');
    for (const value of ['1', '2', '3']) {
      await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', [value, ROW]);
      await shown(value);
    }
    await database.writeTransaction(async (tx) => {
      await tx.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['4 unfinished', ROW]);
      await tx.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['4', ROW]);
    });
    await shown('4');
    return seen.slice(seen.indexOf('0'));
  } finally {
    controller.abort();
  }
}

// A small page cache for the probe's own file, so a few megabytes are enough to spill.
const PROBE_CACHE_KIB = 1_024;
const BLOB_ROWS = 40;
const BLOB_BYTES = 100_000;

/**
 * Transactions larger than the page cache spill into the rollback journal; two in a row, the second
 * rewriting every page of the first, must leave the file readable and writable.
 */
async function largeTransactions(database: LocalDatabase) {
  await database.execute(`PRAGMA cache_size = -${PROBE_CACHE_KIB}`);
  await database.execute('DROP TABLE IF EXISTS probe_blobs');
  await database.execute('CREATE TABLE probe_blobs (n INTEGER PRIMARY KEY, b BLOB)');
  const rows = `WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ${BLOB_ROWS})`;
  await database.execute(`${rows} INSERT INTO probe_blobs (n, b) SELECT n, randomblob(${BLOB_BYTES}) FROM c`);
  await database.execute(`UPDATE probe_blobs SET b = randomblob(${BLOB_BYTES} + 1)`);
  // A transaction past the cache that fails must be undone whole, from the journal.
  const digest = () => database.get<{ d: string }>('SELECT group_concat(hex(substr(b, 1, 16)) || length(b), \',\') AS d FROM probe_blobs').then((r) => r.d);
  const before = await digest();
  const undone = await database
    .writeTransaction(async (tx) => {
      await tx.execute(`UPDATE probe_blobs SET b = randomblob(${BLOB_BYTES} + 2)`);
      await tx.execute('INSERT INTO "no_such_table" (id) VALUES (1)');
    })
    .then(
      () => 'committed',
      (reason: unknown) => (String(reason).includes('no_such_table') ? 'undone' : String(reason)),
    );
  const unchanged = (await digest()) === before;
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['after large', ROW]);
  const sums = await database.get<{ rows: number; bytes: number }>('SELECT count(*) AS rows, sum(length(b)) AS bytes FROM probe_blobs');
  return { ...sums, failed: { undone, unchanged }, title: await title(database) };
}

/** Whether the sidebar's overdue count, the due tasks and my day's tasks are read through our task index. */
async function taskQueriesIndexed(database: LocalDatabase): Promise<boolean[]> {
  // The probe's file never downloads, so it gets the indexes only when asked.
  await addLocalIndexes(database);
  const bound = '2026-01-01T00:00:00.000Z';
  const queries: [string, unknown[]][] = [[OVERDUE_TASKS_SQL, [bound]], [DASHBOARD_SQL.dueTasks, [bound]], [MY_DAY_SQL.tasks, ['probe-user', bound]]];
  const plans = [];
  for (const [sql, parameters] of queries) plans.push(await database.getAll<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, parameters));
  return plans.map((plan) => plan.some((step) => step.detail.includes(`INDEX ${TASK_DUE_INDEX} `)));
}

export type DatabaseProbe = Awaited<ReturnType<typeof probeDatabase>>;

export async function probeDatabase() {
  let database = openLocalDatabase(PROBE_FILE);
  await database.execute('DELETE FROM "Task" WHERE id = ?', [ROW]);
  await database.execute('INSERT INTO "Task" (id, title) VALUES (?, ?)', [ROW, '']);
  const writers = await writersInTurn(database);
  const rollback = await failureRollsBack(database);
  const live = await liveQuerySeesCommits(database);
  const large = await largeTransactions(database);
  const indexed = await taskQueriesIndexed(database);

  // Closing ends the connection and its worker; a new one on the same file finds the committed row.
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['kept', ROW]);
  await database.close();
  database = openLocalDatabase(PROBE_FILE);
  const reopened = await title(database);
  const blobsReopened = await database.get<{ rows: number }>('SELECT count(*) AS rows FROM probe_blobs');
  await database.execute('DROP TABLE probe_blobs');
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['written again', ROW]);
  const writtenAgain = await title(database);
  await database.close();
  return { writers, rollback, live, large, indexed, close: { reopened, blobsRows: blobsReopened.rows, writtenAgain }, pageSizes: await pageSizes() };
}

const pageSizeOf = async (database: LocalDatabase) => (await database.get<{ page_size: number }>('PRAGMA page_size')).page_size;
const integrityOf = async (database: LocalDatabase) => (await database.get<{ integrity_check: string }>('PRAGMA integrity_check')).integrity_check;

function deleteFile(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error(`cannot delete ${name}`));
  });
}

const OLD_PAGES_FILE = 'norvane-probe-old-pages.db';
const NEW_PAGES_FILE = 'norvane-probe-new-pages.db';

/**
 * A file made with the page size that older versions used keeps it, and reads and writes (also
 * past the page cache) after it is opened with today's settings; a new file gets today's size.
 */
async function pageSizes() {
  await deleteFile(OLD_PAGES_FILE);
  await deleteFile(NEW_PAGES_FILE);
  let database = openLocalDatabase(OLD_PAGES_FILE, null);
  await database.execute('INSERT INTO "Task" (id, title) VALUES (?, ?)', [ROW, 'made before']);
  const madeWith = await pageSizeOf(database);
  await database.close();

  database = openLocalDatabase(OLD_PAGES_FILE);
  const reopened = { pageSize: await pageSizeOf(database), title: await title(database) };
  const large = await largeTransactions(database);
  await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['written after', ROW]);
  await database.close();
  database = openLocalDatabase(OLD_PAGES_FILE);
  const old = { madeWith, reopened, large, titleAfter: await title(database), integrity: await integrityOf(database) };
  await database.close();

  database = openLocalDatabase(NEW_PAGES_FILE);
  await database.execute('INSERT INTO "Task" (id, title) VALUES (?, ?)', [ROW, 'new']);
  await database.close();
  database = openLocalDatabase(NEW_PAGES_FILE);
  const fresh = { pageSize: await pageSizeOf(database), title: await title(database) };
  await database.close();
  await deleteFile(OLD_PAGES_FILE);
  await deleteFile(NEW_PAGES_FILE);
  return { old, fresh };
}

// ---- Crash safety ----------------------------------------------------------
// Large write transactions, one after another, on a file of their own, until the page is killed;
// then the file is opened again and checked. Transaction g inserts the ROWS rows of generation g,
// rewrites every row of generation g - 1 (so it changes pages that earlier commits wrote) and sets
// the ledger to g: after a crash, the rows and the ledger must show whole transactions only.

const CRASH_FILE = 'norvane-probe-crash.db';
const CRASH_ROWS = 200;
const CRASH_BYTES = 12_000;
const CRASH_SERIES = `WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ${CRASH_ROWS})`;

type CrashWriter = { committed: number; failed: string | null };
let crashWriter: CrashWriter | null = null;

async function crashTransaction(database: LocalDatabase, gen: number): Promise<void> {
  await database.writeTransaction(async (tx) => {
    await tx.execute(`${CRASH_SERIES} INSERT INTO probe_crash (gen, n, touched, b) SELECT ?, n, ?, randomblob(?) FROM c`, [gen, gen, CRASH_BYTES]);
    await tx.execute('UPDATE probe_crash SET touched = ?, b = randomblob(?) WHERE gen = ?', [gen, CRASH_BYTES, gen - 1]);
    await tx.execute('INSERT OR REPLACE INTO probe_crash_ledger (id, gen) VALUES (1, ?)', [gen]);
  });
}

export type CrashWrites = {
  /** Null keeps the usual page cache (each commit one batch of pages); a small one makes every transaction spill into the rollback journal. */
  cacheKib: number | null;
  /** The file's `synchronous` for the probe's connection; null keeps the application's. */
  synchronous?: 'NORMAL' | 'OFF' | null;
  /** Stops after this many commits and then stays idle; null writes until the crash. */
  commits?: number | null;
};

/** Starts the writes in the background. */
export async function startCrashWrites({ cacheKib, synchronous = null, commits = null }: CrashWrites): Promise<{ from: number }> {
  const database = openLocalDatabase(CRASH_FILE);
  if (cacheKib !== null) await database.execute(`PRAGMA cache_size = -${cacheKib}`);
  if (synchronous !== null) await database.execute(`PRAGMA synchronous = ${synchronous === 'OFF' ? 'OFF' : 'NORMAL'}`);
  await database.execute('CREATE TABLE IF NOT EXISTS probe_crash (gen INTEGER NOT NULL, n INTEGER NOT NULL, touched INTEGER NOT NULL, b BLOB, PRIMARY KEY (gen, n))');
  await database.execute('CREATE TABLE IF NOT EXISTS probe_crash_ledger (id INTEGER PRIMARY KEY, gen INTEGER NOT NULL)');
  const { top } = await database.get<{ top: number }>('SELECT coalesce(max(gen), 0) AS top FROM probe_crash');
  const writer: CrashWriter = { committed: top, failed: null };
  crashWriter = writer;
  const last = commits === null ? Infinity : top + commits;
  void (async () => {
    for (let gen = top + 1; gen <= last; gen += 1) {
      await crashTransaction(database, gen);
      writer.committed = gen;
    }
  })().catch((error: unknown) => {
    writer.failed = String(error);
  });
  return { from: top };
}

/** The last generation whose commit has completed, as far as this page knows. */
export function crashWritesCommitted(): CrashWriter {
  return crashWriter ?? { committed: 0, failed: null };
}

export type CrashCheck = Awaited<ReturnType<typeof checkCrashWrites>>;

/** Opens the crash probe's file after a crash: its state, then one more transaction written and read back. */
export async function checkCrashWrites() {
  const database = openLocalDatabase(CRASH_FILE);
  const integrity = await integrityOf(database);
  const gens = await database.getAll<{ gen: number; rows: number; low: number; high: number }>(
    'SELECT gen, count(*) AS rows, min(touched) AS low, max(touched) AS high FROM probe_crash GROUP BY gen ORDER BY gen',
  );
  const ledger = (await database.getOptional<{ gen: number }>('SELECT gen FROM probe_crash_ledger WHERE id = 1'))?.gen ?? 0;
  const top = gens.at(-1)?.gen ?? 0;
  await crashTransaction(database, top + 1);
  const later = (await database.get<{ rows: number }>('SELECT count(*) AS rows FROM probe_crash WHERE gen = ? AND touched = ?', [top + 1, top + 1])).rows;
  await database.close();
  return { integrity, gens, ledger, later };
}

/** The session database's state for the crash tests of the first download. */
export async function databaseState(database: LocalDatabase) {
  return { integrity: await integrityOf(database), pageSize: await pageSizeOf(database) };
}
