// Benchmark: what the page can tell about its own memory. The database worker's WebAssembly memory
// is asked of the worker itself (web/patches/): no engine reports it apart from the rest.
import type { LocalDatabase } from '../data/database-registry';
import { nextFrame, waitForSelector } from './e2e-board-bench';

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

const QUIET_MS = 300;
// A screen that never stops changing (a running timer) counts as drawn after this.
const QUIET_LIMIT_MS = 10_000;

/**
 * Milliseconds from a click on a tab's sidebar entry until its screen is drawn: the screen is in,
 * its rows have stopped changing (no change for QUIET_MS, not counted) and two frames have passed.
 */
export async function benchTabSwitch(tab: string): Promise<number> {
  const entry = document.querySelector<HTMLElement>(`nav[aria-label="Разделы"] button[data-tab="${tab}"]`);
  if (!entry) throw new Error(`no sidebar entry for ${tab}`);
  const started = performance.now();
  entry.click();
  await waitForSelector(`main[data-tab="${tab}"]`, 60_000);
  await new Promise<void>((resolve) => {
    const limit = setTimeout(done, QUIET_LIMIT_MS);
    let timer = setTimeout(done, QUIET_MS);
    const observer = new MutationObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(done, QUIET_MS);
    });
    function done() {
      clearTimeout(limit);
      clearTimeout(timer);
      observer.disconnect();
      resolve();
    }
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  });
  await nextFrame();
  await nextFrame();
  return performance.now() - started - QUIET_MS;
}
