// Benchmark: what one call to the database worker costs, beside the bare messages it rides on: a
// trivial statement through the sync library as the screens use it, and an echo over a
// MessageChannel port and over a worker's own postMessage (WebKit sends port messages through
// another process), and that postMessage with a Web Lock taken and given back in the worker, or
// with one strict IndexedDB commit (what every local write waits for).
import type { LocalDatabase } from '../data/database-registry';

const SQL_LOOP = 'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) SELECT sum(x) AS s FROM c';

type Echo = { send: (value: number | 'lock' | 'commit') => void; onAnswer: (handler: () => void) => void };

async function meanMs(rounds: number, once: () => Promise<unknown>): Promise<number> {
  for (let i = 0; i < Math.min(rounds, 50); i++) await once();
  const started = performance.now();
  for (let i = 0; i < rounds; i++) await once();
  return (performance.now() - started) / rounds;
}

function echoRound(echo: Echo, message?: 'lock' | 'commit'): () => Promise<void> {
  let answer: (() => void) | null = null;
  echo.onAnswer(() => answer?.());
  let n = 0;
  return () =>
    new Promise<void>((resolve) => {
      answer = resolve;
      echo.send(message ?? n++);
    });
}

export async function benchRoundTrips(
  database: LocalDatabase,
  rounds: number,
): Promise<{ statementMs: number; portMs: number; workerMs: number; workerLockMs: number; commitMs: number; sqlLoopMs: number }> {
  await database.waitForReady();
  const statementMs = await meanMs(rounds, () => database.get('SELECT 1'));
  // SQLite's own speed in the engine's WebAssembly, with next to no messages or storage.
  const sqlLoopMs = await meanMs(5, () => database.get(SQL_LOOP));
  const worker = new Worker(new URL('./e2e-echo-worker.ts', import.meta.url), { type: 'module' });
  const workerEcho: Echo = { send: (value) => worker.postMessage(value), onAnswer: (handler) => (worker.onmessage = handler) };
  try {
    const workerMs = await meanMs(rounds, echoRound(workerEcho));
    const workerLockMs = await meanMs(rounds, echoRound(workerEcho, 'lock'));
    const commitMs = await meanMs(Math.min(rounds, 200), echoRound(workerEcho, 'commit'));
    const { port1, port2 } = new MessageChannel();
    worker.postMessage(null, [port2]);
    const portMs = await meanMs(
      rounds,
      echoRound({ send: (value) => port1.postMessage(value), onAnswer: (handler) => (port1.onmessage = handler) }),
    );
    port1.close();
    return { statementMs, portMs, workerMs, workerLockMs, commitMs, sqlLoopMs };
  } finally {
    worker.terminate();
  }
}
