// The native floor of the web benchmarks: the same rows through the same views in native SQLite,
// with the sync core extension that @powersync/node ships (better-sqlite3 and @powersync/node are
// the devstack's, used here as development tools only), on a file on disk with the settings of the
// browser's files: 16 KiB pages, the file lock held, a truncated journal and full synchronous
// commits. Its core must be the browser's (`powersync_rs_version()`), or the floor means nothing.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { AppSchema } from '../../web/data/database/schema';
import { insertInChunks } from '../../web/data/database/sql-chunks';
import { repoRoot } from '../../e2e/lib/stack';

type Statement = { run: (...parameters: unknown[]) => unknown; get: (...parameters: unknown[]) => Record<string, unknown> };
type Native = { prepare: (sql: string) => Statement; exec: (sql: string) => void; pragma: (text: string) => unknown; loadExtension: (file: string, entry: string) => void; close: () => void };

const devstack = createRequire(join(repoRoot, 'devstack', 'package.json'));
const ARCH: Record<string, string> = { x64: 'x64', arm64: 'aarch64' };
const EXTENSION = join(repoRoot, 'devstack', 'node_modules', '@powersync', 'node', 'lib', `libpowersync_${ARCH[process.arch] ?? process.arch}.linux.so`);

/** Rows of one table as the page read them: the columns and each row's values in that order. */
export type TableRows = { table: string; columns: string[]; rows: unknown[][] };

export class NativeFloor {
  readonly #dir = mkdtempSync(join(tmpdir(), 'norvane-native-floor-'));
  readonly #db: Native;

  constructor() {
    const Database = devstack('better-sqlite3') as new (file: string) => Native;
    this.#db = new Database(join(this.#dir, 'floor.db'));
    this.#db.loadExtension(EXTENSION, 'sqlite3_powersync_init');
    this.#db.pragma('page_size = 16384');
    this.#db.pragma('locking_mode = EXCLUSIVE');
    this.#db.pragma('journal_mode = TRUNCATE');
    this.#db.pragma('synchronous = FULL');
    this.#db.pragma(`cache_size = -${50 * 1024}`);
    // As the library does: both inside a write transaction.
    this.#transaction(() => {
      this.#db.prepare('SELECT powersync_init()').get();
      this.#db.prepare('SELECT powersync_replace_schema(?)').get(JSON.stringify(AppSchema.toJSON()));
    });
  }

  get coreVersion(): string {
    return String(this.#db.prepare('SELECT powersync_rs_version() AS v').get().v);
  }

  #transaction(body: () => void): number {
    const started = performance.now();
    this.#db.exec('BEGIN');
    try {
      body();
      this.#db.exec('COMMIT');
    } catch (error) {
      this.#db.exec('ROLLBACK');
      throw error;
    }
    return performance.now() - started;
  }

  /** The rows inserted through the views in one transaction, as the page's local copy does; ms. */
  insertRows(tables: TableRows[]): number {
    return this.#transaction(() => {
      for (const { table, columns, rows } of tables) {
        if (rows.length === 0) continue;
        const insert = this.#db.prepare(`INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`);
        for (const row of rows) insert.run(...row);
      }
    });
  }

  /** `count` contacts with the import's own statements in one transaction; ms. */
  async importContacts(count: number, tag: string): Promise<number> {
    const now = new Date().toISOString();
    const rows = Array.from({ length: count }, (_, i) => [
      `${tag}-${i}`, `Имя ${tag}${i}`, `Фамилия ${i}`, `c${tag}${i}@mail.example`, `+7 900 ${String(i).padStart(7, '0')}`, 'Менеджер', null, null, now, now,
    ]);
    const started = performance.now();
    this.#db.exec('BEGIN');
    await insertInChunks(
      { execute: async (sql, parameters = []) => this.#db.prepare(sql).run(...parameters) },
      `INSERT INTO "Contact" (id, firstName, lastName, email, phone, position, companyId, organizationId, createdAt, updatedAt) VALUES`,
      '(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      rows,
    );
    this.#db.exec('COMMIT');
    return performance.now() - started;
  }

  /** Single-row task edits through the view, each committed on its own; ms each. */
  edits(count: number): number {
    const ids = (this.#db.prepare('SELECT json_group_array(id) AS ids FROM (SELECT id FROM "Task" ORDER BY id LIMIT 100)').get().ids as string);
    const list = JSON.parse(ids) as string[];
    if (list.length === 0) throw new Error('native floor: no tasks to edit');
    const update = this.#db.prepare('UPDATE "Task" SET title = ? WHERE id = ?');
    const started = performance.now();
    for (let i = 0; i < count; i++) update.run(`Правка ${i}`, list[i % list.length]);
    return (performance.now() - started) / count;
  }

  close(): void {
    this.#db.close();
    rmSync(this.#dir, { recursive: true, force: true });
  }
}
