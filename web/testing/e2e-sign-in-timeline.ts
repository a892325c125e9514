// Benchmark: where the way from a sign-in to the sync socket, and on to hasSynced, goes in this
// engine: each step in ms from the sign-in call, read from the page itself.
import { BackendApi } from '../data/session/backend-api';
import { flushSessionPersistence, getUser } from '../data/session/session-store';
import { getDatabase } from '../data/database-registry';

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

export async function signInTimeline(email: string, password: string): Promise<Record<string, number | string>> {
  watchSockets();
  const t0 = performance.now();
  const at = (time: number | null | undefined) => (time == null ? -1 : Math.round(time - t0));
  const steps: Record<string, number | string> = {};
  await BackendApi.login(email, password);
  steps['login answered, session set'] = at(performance.now());
  const saved = flushSessionPersistence().then(() => (steps['vault chain ended'] = at(performance.now())));
  const database = getDatabase(getUser()?.organizationId ?? null);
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
  for (const entry of performance.getEntriesByType('resource') as PerformanceResourceTiming[]) {
    const path = new URL(entry.name).pathname;
    if (entry.startTime < t0 || !path.startsWith('/api/')) continue;
    steps[`${path} asked`] = at(entry.startTime);
    steps[`${path} answered`] = at(entry.responseEnd);
  }
  return steps;
}
