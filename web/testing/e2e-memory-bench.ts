// Benchmark: what the page can tell about its own memory. The database worker's WebAssembly memory
// is asked of the worker itself (web/patches/): no engine reports it apart from the rest.
import type { LocalDatabase } from '../data/database-registry';

type WorkerSource = { wasmMemoryBytes?: () => Promise<number> };
type Adapter = { init: () => Promise<void>; resolvedWriter?: { options?: { source?: WorkerSource } } };

/** Bytes of WebAssembly memory in the database's worker, or null where the worker cannot say. */
export async function workerWasmBytes(database: LocalDatabase): Promise<number | null> {
  const adapter = (database as unknown as { database: Adapter }).database;
  await adapter.init();
  const source = adapter.resolvedWriter?.options?.source;
  if (typeof source?.wasmMemoryBytes !== 'function') return null;
  return source.wasmMemoryBytes();
}
