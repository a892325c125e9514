// Benchmarks of large local writes for the end-to-end builds: a CSV import of contacts with the
// import's own insert and page cache, on a file that nothing watches or uploads, and what the
// session's database holds (its rows for the native floor, its size).
import { AppSchema } from '../data/database/schema';
import { getDatabase, type LocalDatabase } from '../data/database-registry';
import { insertImportedContacts } from '../data/records/contacts';
import { withLargePageCache } from '../data/database/page-cache';

/** `count` contacts imported as the contacts tab imports a file, on a fresh file of their own. */
export async function benchImportContacts(count: number, tag: string): Promise<{ created: number; ms: number }> {
  const database = getDatabase(`bench-import-${tag}`);
  await database.waitForReady();
  const rows = Array.from({ length: count }, (_, i) => ({
    firstName: `Имя ${tag}${i}`,
    lastName: `Фамилия ${i}`,
    email: `c${tag}${i}@mail.example`,
    phone: `+7 900 ${String(i).padStart(7, '0')}`,
    position: 'Менеджер',
  }));
  const target = { companyId: null, organizationId: null };
  const started = performance.now();
  const created = await withLargePageCache(database, () => insertImportedContacts(database, rows, target, new Date().toISOString()));
  return { created, ms: performance.now() - started };
}

/** Every row of every table, each table's columns in schema order. */
export async function allRows(database: LocalDatabase): Promise<{ table: string; columns: string[]; rows: unknown[][] }[]> {
  const tables = [];
  for (const table of AppSchema.tables) {
    const columns = ['id', ...table.columns.map((c) => c.name)];
    const rows = await database.getAll<Record<string, unknown>>(`SELECT * FROM "${table.name}"`);
    tables.push({ table: table.name, columns, rows: rows.map((row) => columns.map((c) => row[c] ?? null)) });
  }
  return tables;
}

/** The database file's page size and size, and the sync core's version. */
export async function databaseSize(database: LocalDatabase): Promise<{ pageSize: number; bytes: number; coreVersion: string }> {
  const { page_size: pageSize } = await database.get<{ page_size: number }>('PRAGMA page_size');
  const { page_count: pages } = await database.get<{ page_count: number }>('PRAGMA page_count');
  const { v } = await database.get<{ v: string }>('SELECT powersync_rs_version() AS v');
  return { pageSize, bytes: pageSize * pages, coreVersion: v };
}
