// Bulk statements over a selection: the ids go into `IN (?, ?, …)` lists of a
// bounded size, each list one statement, all statements in the caller's transaction.
// The statement text comes from the caller's fixed template; only placeholders are added.

export type SqlExecutor = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
};

export type SqlReader = {
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

/** Splits ids into chunks of at most `size` (size at least 1). */
export function chunkIds<T>(ids: readonly T[], size: number): T[][] {
  const step = Math.max(1, Math.floor(size));
  const chunks: T[][] = [];
  for (let start = 0; start < ids.length; start += step) chunks.push(ids.slice(start, start + step));
  return chunks;
}

/** "?, ?, ?" for n parameters. */
export function placeholders(count: number): string {
  return Array.from({ length: count }, () => '?').join(', ');
}

/**
 * Runs `template` once per chunk: its "(?…)" marker is replaced by the chunk's
 * placeholders, and the parameters are `leading`, then the chunk's ids.
 * Returns the number of statements run.
 */
export async function executeInChunks(
  executor: SqlExecutor,
  template: string,
  ids: readonly string[],
  size: number,
  leading: readonly unknown[] = [],
): Promise<number> {
  if (!template.includes('(?…)')) throw new Error('executeInChunks: the template has no "(?…)" marker');
  const chunks = chunkIds(ids, size);
  for (const chunk of chunks) {
    await executor.execute(template.replace('(?…)', `(${placeholders(chunk.length)})`), [...leading, ...chunk]);
  }
  return chunks.length;
}

/** Reads `template` once per chunk (its "(?…)" marker as above) and returns the rows of all chunks. */
export async function selectInChunks<Row>(
  reader: SqlReader,
  template: string,
  ids: readonly string[],
  size: number,
  leading: readonly unknown[] = [],
): Promise<Row[]> {
  if (!template.includes('(?…)')) throw new Error('selectInChunks: the template has no "(?…)" marker');
  const rows: Row[] = [];
  for (const chunk of chunkIds(ids, size)) {
    rows.push(...(await reader.getAll<Row>(template.replace('(?…)', `(${placeholders(chunk.length)})`), [...leading, ...chunk])));
  }
  return rows;
}
