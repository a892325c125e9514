// Benchmark: where the way from a sign-in to the sync socket, and on to hasSynced, goes in this
// engine: each step in ms from the sign-in call, read from the page itself: the sign-in phases with
// the vault's save, the database's open and every lock turn of its connection beside them.
import { BackendApi } from '../data/session/backend-api';
import { flushSessionPersistence, getUser } from '../data/session/session-store';
import { getDatabase, type LocalDatabase } from '../data/database-registry';
import { signInPhases } from './e2e-sign-in-phases';

type Lock = (fn: (context: unknown) => Promise<unknown>, options?: unknown) => Promise<unknown>;
type LockSpan = { kind: 'r' | 'w'; asked: number; got: number; released: number };

/** Every read and write lock of the database's connection, with when it was asked for, taken and given back. */
function watchLocks(database: LocalDatabase, at: (time: number) => number): LockSpan[] {
  const adapter = (database as unknown as { database: { readLock: Lock; writeLock: Lock } }).database;
  const spans: LockSpan[] = [];
  const timed = (kind: 'r' | 'w', lock: Lock): Lock =>
    (fn, options) => {
      const span: LockSpan = { kind, asked: at(performance.now()), got: -1, released: -1 };
      spans.push(span);
      return lock.call(
        adapter,
        async (context) => {
          span.got = at(performance.now());
          try {
            return await fn(context);
          } finally {
            span.released = at(performance.now());
          }
        },
        options,
      );
    };
  adapter.readLock = timed('r', adapter.readLock);
  adapter.writeLock = timed('w', adapter.writeLock);
  return spans;
}

export async function signInTimeline(email: string, password: string): Promise<Record<string, number | string>> {
  const t0 = performance.now();
  const at = (time: number) => Math.round(time - t0);
  const steps: Record<string, number | string> = {};
  await BackendApi.login(email, password);
  steps['login answered, session set'] = at(performance.now());
  const saved = flushSessionPersistence().then(() => (steps['vault chain ended'] = at(performance.now())));
  const database = getDatabase(getUser()?.organizationId ?? null);
  const locks = watchLocks(database, at);
  const ready = database.waitForReady().then(() => (steps['database ready'] = at(performance.now())));
  const connected = new Promise<void>((resolve) => {
    const check = () => {
      if (!database.currentStatus.connected) return false;
      steps['status connected'] = at(performance.now());
      resolve();
      return true;
    };
    if (check()) return;
    const dispose = database.registerListener({ statusChanged: () => check() && dispose() });
  });
  // The calls, the socket and hasSynced as the sign-in phases note them, in ms from the login call.
  const phases = await signInPhases(() => database, 900_000);
  await Promise.all([saved, ready, connected]);
  steps['socket open'] = phases.socketOpened ?? -1;
  steps['first data line'] = phases.firstDataLine ?? -1;
  steps['last line'] = phases.lastLine ?? -1;
  steps['hasSynced'] = phases.hasSynced;
  for (const call of phases.calls) {
    steps[`${call.path} asked`] = call.start;
    steps[`${call.path} answered`] = call.end;
  }
  const socketAt = phases.socketOpened ?? Infinity;
  steps['locks before the socket (kind asked-got-released)'] = locks
    .filter((lock) => lock.asked < socketAt)
    .map((lock) => `${lock.kind} ${lock.asked}-${lock.got}-${lock.released}`)
    .join(', ');
  return steps;
}
