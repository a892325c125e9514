// Rows put straight into the memory database for the catalog, invoice, team and rule queries.
import type { MemoryDatabase } from './sqlite-memory';

export async function insertRows(db: MemoryDatabase, table: string, rows: Record<string, unknown>[]): Promise<void> {
  for (const row of rows) {
    const columns = Object.keys(row);
    await db.execute(
      `INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
      Object.values(row),
    );
  }
}
