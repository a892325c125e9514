// Benchmark: where the way from a sign-in to the sync socket, and on to hasSynced, goes in this
// engine: each step in ms from the sign-in call, read from the page itself.
import { BackendApi } from '../data/session/backend-api';
import { flushSessionPersistence, getUser } from '../data/session/session-store';
import { getDatabase, type LocalDatabase } from '../data/database-registry';

type Socket = { createdAt: number; openedAt: number | null; firstMessageAt: number | null; lastMessageAt: number | null; messages: number };

const sockets: Socket[] = [];
let watching = false;

function watchSockets(): void {
  if (watching) return;
  watching = true;
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      const socket: Socket = { createdAt: performance.now(), openedAt: null, firstMessageAt: null, lastMessageAt: null, messages: 0 };
      sockets.push(socket);
      this.addEventListener('open', () => (socket.openedAt = performance.now()));
      this.addEventListener('message', () => {
        socket.firstMessageAt ??= performance.now();
        socket.lastMessageAt = performance.now();
        socket.messages++;
      });
    }
  };
}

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
  watchSockets();
  const t0 = performance.now();
  const at = (time: number | null | undefined) => (time == null ? -1 : Math.round(time - t0));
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
  await database.waitForFirstSync();
  steps['hasSynced'] = at(performance.now());
  await Promise.all([saved, ready, connected]);
  const socket = sockets.find((s) => s.createdAt >= t0);
  steps['socket created'] = at(socket?.createdAt);
  steps['socket open'] = at(socket?.openedAt);
  steps['first message'] = at(socket?.firstMessageAt);
  steps['last message'] = at(socket?.lastMessageAt);
  const socketAt = at(socket?.createdAt);
  steps['locks before the socket (kind asked-got-released)'] = locks
    .filter((lock) => lock.asked < socketAt)
    .map((lock) => `${lock.kind} ${lock.asked}-${lock.got}-${lock.released}`)
    .join(', ');
  for (const entry of performance.getEntriesByType('resource') as PerformanceResourceTiming[]) {
    const path = new URL(entry.name).pathname;
    if (entry.startTime < t0 || !path.startsWith('/api/')) continue;
    steps[`${path} asked`] = at(entry.startTime);
    steps[`${path} answered`] = at(entry.responseEnd);
  }
  return steps;
}
