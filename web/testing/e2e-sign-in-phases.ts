// Benchmark: the way from the sign-in to the first complete download as the page itself sees it, so
// that every engine is timed by the same clock and the same events: the page's API calls (resource
// timing), the sync socket's opening and its lines (the sync client opens its socket on this page,
// not in a worker), and the moment the status says hasSynced.
import type { LocalDatabase } from '../data/database-registry';

type ApiCall = { path: string; start: number; end: number };

export type SignInPhases = {
  /** Every API call since the sign-in call, in ms from its start. */
  calls: ApiCall[];
  socketOpened: number | null;
  /** The first line larger than 64 KiB: the small buckets' lines and the checkpoints are a few KiB. */
  firstDataLine: number | null;
  lastLine: number | null;
  lines: number;
  bytes: number;
  /** The longest waits between two lines, longest first. */
  longestGaps: number[];
  hasSynced: number;
};

const DATA_LINE_BYTES = 64 * 1024;

const calls: ApiCall[] = [];
const socket = { opened: null as number | null, firstData: null as number | null, last: null as number | null, lines: 0, bytes: 0, gaps: [] as number[] };
let syncedAt: number | null = null;
let installed = false;

const sizeOf = (data: unknown) =>
  typeof data === 'string' ? data.length : data instanceof ArrayBuffer ? data.byteLength : data instanceof Blob ? data.size : 0;

function watchSocket(opened: WebSocket): void {
  opened.addEventListener('open', () => {
    socket.opened ??= performance.now();
  });
  opened.addEventListener('message', (event) => {
    if (syncedAt !== null) return;
    const now = performance.now();
    const size = sizeOf(event.data);
    if (socket.firstData === null && size > DATA_LINE_BYTES) socket.firstData = now;
    if (socket.last !== null) socket.gaps.push(now - socket.last);
    socket.last = now;
    socket.lines++;
    socket.bytes += size;
  });
}

/** Starts noting the API calls and the sockets the page opens from now on. */
export function recordSignInPhases(): void {
  if (installed) return;
  installed = true;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries() as PerformanceResourceTiming[]) {
      const path = new URL(entry.name, location.href).pathname;
      if (path.startsWith('/api/')) calls.push({ path, start: entry.startTime, end: entry.responseEnd });
    }
  }).observe({ type: 'resource', buffered: true });
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      watchSocket(this);
    }
  };
}

/**
 * Waits until the session's database says hasSynced (the database of the organisation once one is
 * signed in) and answers the phases, in ms from the last sign-in call.
 */
export async function signInPhases(database: () => LocalDatabase | null, limitMs: number): Promise<SignInPhases> {
  const deadline = performance.now() + limitMs;
  let found = database();
  while (found === null) {
    if (performance.now() > deadline) throw new Error('nobody signed in');
    await new Promise((resolve) => setTimeout(resolve, 10));
    found = database();
  }
  const synced = found;
  if (syncedAt === null) {
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no first download')), Math.max(deadline - performance.now(), 0));
      const done = () => {
        syncedAt ??= performance.now();
        clearTimeout(timer);
        dispose();
        resolve();
      };
      const dispose = synced.registerListener({ statusChanged: (status) => status.hasSynced && done() });
      if (synced.currentStatus.hasSynced) done();
    });
  }
  const signIn = calls.filter((call) => call.path.endsWith('/login')).at(-1);
  if (!signIn) throw new Error('no sign-in call');
  const from = (at: number | null) => (at === null ? null : Math.round(at - signIn.start));
  return {
    calls: calls
      .filter((call) => call.start >= signIn.start)
      .map((call) => ({ path: call.path, start: from(call.start)!, end: from(call.end)! })),
    socketOpened: from(socket.opened),
    firstDataLine: from(socket.firstData),
    lastLine: from(socket.last),
    lines: socket.lines,
    bytes: socket.bytes,
    longestGaps: [...socket.gaps].sort((a, b) => b - a).slice(0, 5).map(Math.round),
    hasSynced: from(syncedAt!)!,
  };
}
