// Handles for the end-to-end tests, present only in builds made with VITE_E2E_HOOKS=1. A page that
// no test tool can script (the desktop host's window) takes its orders from a test agent instead:
// a loopback server named by VITE_E2E_AGENT_URL that hands out commands from a fixed list.
import { BackendApi } from '../data/session/backend-api';
import { benchBoardMove, benchQueryAlone, waitForSelector } from './e2e-board-bench';
import { benchRoundTrips } from './e2e-round-trip-bench';
import { benchEditCost, startDrainProbe, stopDrainProbe } from './e2e-edit-cost-bench';
import { allRows, benchImportContacts, databaseSize } from './e2e-import-bench';
import { checkCrashWrites, crashWritesCommitted, databaseState, probeDatabase, startCrashWrites } from './e2e-database-probe';
import { benchDealDrop, benchDealMoveAlone, benchDealStages, benchDealsFirstRender, benchDealsQueryAlone } from './e2e-deals-bench';
import { benchPickerOpen } from './e2e-picker-bench';
import { benchUsableImport } from './e2e-usable-bench';
import { benchUploadRecord } from './e2e-record-bench';
import { benchTabSwitch, workerWasmBytes } from './e2e-memory-bench';
import { signInTimeline } from './e2e-sign-in-timeline';
import { recordSignInPhases, signInPhases } from './e2e-sign-in-phases';
import { benchVaultSave } from './e2e-vault-bench';
import { clearDatabase, connectDatabase, disconnectDatabase, getDatabase } from '../data/database-registry';
import { readDatabaseFileMap, resolveDatabaseFile } from '../data/database/database-files';
import { AppSchema } from '../data/database/schema';
import { insertImportedContacts } from '../data/records/contacts';
import { writeBody } from '../data/sync/upload-parts';
import { WRITE_IN_FLIGHT_ATTRIBUTE } from '../data/sync/write-in-flight';
import {
  clearSession,
  flushSessionPersistence,
  getToken,
  getUser,
  initSessionStorage,
  isDesktopHost,
  setSession,
  subscribeSession,
} from '../data/session/session-store';

type AgentCommand = {
  id: number;
  name: string;
  key?: string;
  value?: string;
  email?: string;
  password?: string;
  count?: number;
  selector?: string;
  container?: string;
  noteRepeats?: number;
  synchronous?: 'NORMAL' | 'OFF';
  commits?: number;
};

const sessionDatabase = () => getDatabase(getUser()?.organizationId ?? null);
// The database of a signed-in organisation, or null before the sign-in.
const signedInDatabase = () => {
  const organizationId = getUser()?.organizationId;
  return organizationId ? getDatabase(organizationId) : null;
};

/** `count` contacts imported into the session's database as the contacts tab imports a file; ids `key`-000000 on. */
async function importContacts(count: number, key: string): Promise<number> {
  const organizationId = getUser()?.organizationId ?? null;
  const rows = Array.from({ length: count }, (_, i) => ({
    firstName: `Имя ${i}`,
    lastName: 'Импортова',
    email: `c${i}@import.test`,
    phone: null,
    position: null,
  }));
  let next = 0;
  const newId = () => `${key}-${String(next++).padStart(6, '0')}`;
  return insertImportedContacts(sessionDatabase(), rows, { companyId: null, organizationId }, new Date().toISOString(), { newId });
}

/** Benchmark: every row of the session's database inserted into a fresh one in one transaction. */
async function benchLocalCopy(): Promise<{ rowCount: number; insertMs: number }> {
  const source = sessionDatabase();
  const target = getDatabase('bench-local-copy');
  const copies: { sql: string; rows: unknown[][] }[] = [];
  let rowCount = 0;
  for (const table of AppSchema.tables) {
    const columns = ['id', ...table.columns.map((c) => c.name)];
    const rows = await source.getAll<Record<string, unknown>>(`SELECT * FROM "${table.name}"`);
    rowCount += rows.length;
    const sql = `INSERT INTO "${table.name}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`;
    copies.push({ sql, rows: rows.map((row) => columns.map((c) => row[c] ?? null)) });
  }
  await target.waitForReady();
  const started = performance.now();
  await target.writeTransaction(async (tx) => {
    for (const { sql, rows } of copies) if (rows.length > 0) await tx.executeBatch(sql, rows);
  });
  return { rowCount, insertMs: performance.now() - started };
}

/** Benchmark: single-row edits, each its own transaction; answers the time taken to write them. */
async function benchEdits(count: number): Promise<number> {
  const database = sessionDatabase();
  const ids = (await database.getAll<{ id: string }>('SELECT id FROM "Task" ORDER BY id LIMIT ?', [count])).map((r) => r.id);
  const started = performance.now();
  for (let i = 0; i < count; i++) {
    await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', [`Правка ${i}`, ids[i % ids.length]]);
  }
  return performance.now() - started;
}

/**
 * Benchmark: what one upload costs at least, as averages over `count` rounds: one write request of a
 * single change (a task's title written back unchanged) and one local single-row commit.
 */
async function benchRequestAndCommit(count: number): Promise<{ requestMs: number; commitMs: number }> {
  const database = sessionDatabase();
  const token = getToken() ?? '';
  const task = await database.get<{ id: string; title: string }>('SELECT id, title FROM "Task" ORDER BY id LIMIT 1');
  await database.execute('CREATE TABLE IF NOT EXISTS bench_commit (id INTEGER PRIMARY KEY, n INTEGER)');
  let requestMs = 0;
  let commitMs = 0;
  for (let i = 0; i < count; i++) {
    const sent = performance.now();
    const response = await BackendApi.postWrite(token, writeBody([{ op: 'PATCH', table: 'Task', id: task.id, data: { title: task.title } }]));
    if (!response.ok) throw new Error(`write API: ${response.status}`);
    const committed = performance.now();
    await database.execute('INSERT OR REPLACE INTO bench_commit (id, n) VALUES (1, ?)', [i]);
    requestMs += committed - sent;
    commitMs += performance.now() - committed;
  }
  return { requestMs: requestMs / count, commitMs: commitMs / count };
}

async function tableCounts(database: ReturnType<typeof getDatabase>): Promise<Record<string, number>> {
  const counts: Record<string, number> = {};
  for (const table of AppSchema.tables) {
    const row = await database.get<{ n: number }>(`SELECT count(*) AS n FROM "${table.name}"`);
    counts[table.name] = row.n;
  }
  return counts;
}

async function waitFor<T>(probe: () => T | null | undefined, limitMs: number): Promise<T> {
  const deadline = performance.now() + limitMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (performance.now() > deadline) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

/**
 * Benchmark: the page's own start-up timeline once the mark of a name exists (waiting for it up to
 * a limit), every moment as epoch milliseconds.
 */
async function startTimes(mark: string, limitMs: number) {
  const origin = performance.timeOrigin;
  const deadline = performance.now() + limitMs;
  while (performance.getEntriesByName(mark, 'mark').length === 0) {
    if (performance.now() > deadline) throw new Error(`no mark ${mark}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const at = (relative: number | undefined) => (relative === undefined || relative <= 0 ? null : origin + relative);
  const navigation = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming | undefined;
  const marks: Record<string, number> = {};
  for (const entry of performance.getEntriesByType('mark')) marks[entry.name] ??= origin + entry.startTime;
  const paints: Record<string, number> = {};
  for (const entry of performance.getEntriesByType('paint')) paints[entry.name] = origin + entry.startTime;
  return {
    timeOrigin: origin,
    navigation: navigation && {
      fetchStart: at(navigation.fetchStart),
      responseStart: at(navigation.responseStart),
      responseEnd: at(navigation.responseEnd),
      domInteractive: at(navigation.domInteractive),
      domContentLoaded: at(navigation.domContentLoadedEventStart),
      load: at(navigation.loadEventStart),
    },
    resources: (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).map((entry) => ({
      name: new URL(entry.name, location.href).pathname,
      start: origin + entry.startTime,
      end: at(entry.responseEnd),
    })),
    marks,
    paints,
  };
}

type TextLines = { label: string; lines: number; broken: string[] };

/**
 * How the text of each shown element matching a selector lies: on how many lines, and which of its
 * words break across lines although they would fit one line of the element.
 */
function textLines(selector: string): TextLines[] {
  const result: TextLines[] = [];
  for (const element of document.querySelectorAll<HTMLElement>(selector)) {
    const width = element.getBoundingClientRect().width;
    if (width === 0) continue;
    const tops = new Set<number>();
    const broken: string[] = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent ?? '';
      for (const match of text.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
        const lines = new Set(boxes.map((box) => Math.round(box.top)));
        for (const line of lines) tops.add(line);
        if (lines.size > 1 && boxes.reduce((sum, box) => sum + box.width, 0) <= width) broken.push(match[0]);
      }
    }
    // Boxes of one line may differ in top by a pixel (mixed fonts): lines lie at least 8 px apart.
    const sorted = [...tops].sort((a, b) => a - b);
    const lines = sorted.filter((top, index) => index === 0 || top - sorted[index - 1] >= 8).length;
    result.push({ label: element.getAttribute('aria-label') ?? element.textContent?.trim().slice(0, 40) ?? '', lines, broken });
  }
  return result;
}

// The drag events the engine hands the page, in order, with the board column each one reached.
const dragLog: { type: string; x: number; y: number; dropEffect: string | null; column: string | null; related: boolean }[] = [];
let dragLogStarted = false;

function recordDragEvents(): null {
  dragLog.length = 0;
  if (dragLogStarted) return null;
  dragLogStarted = true;
  for (const type of ['dragstart', 'dragenter', 'dragover', 'dragleave', 'drop', 'dragend']) {
    window.addEventListener(
      type,
      (event) => {
        const drag = event as DragEvent;
        const column = (drag.target instanceof Element ? drag.target.closest('[data-drop-column]') : null)?.getAttribute('data-drop-column') ?? null;
        const last = dragLog.at(-1);
        // A pointer held still makes a dragover every few ms: one entry per place and column.
        if (type === 'dragover' && last?.type === 'dragover' && last.x === drag.clientX && last.y === drag.clientY && last.column === column) return;
        dragLog.push({ type, x: drag.clientX, y: drag.clientY, dropEffect: drag.dataTransfer?.dropEffect ?? null, column, related: drag.relatedTarget !== null });
      },
      true,
    );
  }
  return null;
}

async function runCommand(command: AgentCommand): Promise<unknown> {
  switch (command.name) {
    case 'recordDragEvents':
      return recordDragEvents();
    case 'dragEvents':
      return dragLog;
    case 'addStyle': {
      // A style sheet of a benchmark's own, replacing the one before; an empty one only removes it.
      document.getElementById('norvane-bench-style')?.remove();
      if (!command.value) return true;
      const style = document.createElement('style');
      style.id = 'norvane-bench-style';
      style.textContent = command.value;
      document.head.append(style);
      return true;
    }
    case 'state':
      await initSessionStorage();
      return { token: getToken(), user: getUser(), desktopHost: isDesktopHost(), storage: { ...localStorage } };
    case 'setLocalStorage':
      localStorage.setItem(command.key ?? '', command.value ?? '');
      return null;
    case 'signIn':
      return BackendApi.login(command.email ?? '', command.password ?? '');
    case 'dom':
      return {
        signInShown: document.getElementById('login-email') !== null,
        tab: document.querySelector('main[data-tab]')?.getAttribute('data-tab') ?? null,
        navigation: document.querySelector('nav[aria-label="Разделы"]') !== null,
        overlay: document.getElementById('boot-error')?.textContent ?? null,
        theme: document.documentElement.classList.contains('dark') ? 'dark' : 'light',
      };
    case 'submitSignIn': {
      // Types into the real form, as a user would, and submits it.
      const setValue = (id: string, value: string) => {
        const input = document.getElementById(id) as HTMLInputElement | null;
        if (!input) throw new Error(`no field ${id}`);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      };
      setValue('login-email', command.email ?? '');
      setValue('login-password', command.password ?? '');
      const pressed = performance.timeOrigin + performance.now();
      document.querySelector<HTMLFormElement>('form')?.requestSubmit();
      return pressed;
    }
    case 'click': {
      // The first enabled element matching the selector, clicked as a user would.
      const target = document.querySelector<HTMLElement>(command.selector ?? '');
      if (!target || target.matches(':disabled')) return false;
      target.click();
      return true;
    }
    case 'rect': {
      // Where an element lies in the view, for a test that moves the real pointer there.
      const target = document.querySelector<HTMLElement>(command.selector ?? '');
      if (!target) return null;
      target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const { x, y, width, height } = target.getBoundingClientRect();
      return { x, y, width, height, innerWidth: window.innerWidth, innerHeight: window.innerHeight, ratio: window.devicePixelRatio, scale: window.devicePixelRatio };
    }
    case 'text':
      return document.querySelector(command.selector ?? '')?.textContent?.slice(0, 400) ?? null;
    case 'value':
      return document.querySelector<HTMLInputElement>(command.selector ?? '')?.value ?? null;
    case 'attribute':
      return document.querySelector(command.selector ?? '')?.getAttribute(command.key ?? '') ?? null;
    case 'chooseFile': {
      // A file named `key` holding the text `value`, chosen in the file input as a user would.
      const input = document.querySelector<HTMLInputElement>(command.selector ?? '');
      if (!input) return false;
      const files = new DataTransfer();
      files.items.add(new File([command.value ?? ''], command.key ?? 'file.csv', { type: 'text/csv' }));
      input.files = files.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    }
    case 'locale': {
      const dates = Intl.DateTimeFormat().resolvedOptions();
      return {
        language: navigator.language,
        languages: [...navigator.languages],
        dateLocale: dates.locale,
        numberLocale: Intl.NumberFormat().resolvedOptions().locale,
        number: (1234567.5).toLocaleString(),
        date: new Date(2026, 4, 10).toLocaleDateString(),
      };
    }
    case 'layout': {
      // Boxes of the elements matching a selector (within a container when one is named), with the
      // window's size and the main area's and the container's scrolling.
      const main = document.querySelector('main');
      const container = command.container ? document.querySelector(command.container) : null;
      const box = (element: Element) => {
        const rect = element.getBoundingClientRect();
        return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width, label: element.getAttribute('aria-label') ?? element.getAttribute('title') ?? element.getAttribute('placeholder') ?? element.textContent?.trim().slice(0, 40) ?? '' };
      };
      return {
        window: { width: window.innerWidth, height: window.innerHeight },
        page: { scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight },
        main: main && { ...box(main), scrollWidth: main.scrollWidth, clientWidth: main.clientWidth, scrollHeight: main.scrollHeight, clientHeight: main.clientHeight },
        container: container && { ...box(container), scrollWidth: container.scrollWidth, clientWidth: container.clientWidth },
        boxes: [...(command.container ? (container?.querySelectorAll(command.selector ?? '') ?? []) : document.querySelectorAll(command.selector ?? ''))]
          .map(box)
          .filter((rect) => rect.width > 0),
      };
    }
    case 'selectionText':
      return window.getSelection()?.toString() ?? '';
    case 'textLines':
      return textLines(command.selector ?? '');
    case 'styles': {
      // One computed style property (`key`) of every element matching the selector, with its label.
      return [...document.querySelectorAll<HTMLElement>(command.selector ?? '')].map((element) => ({
        label: element.getAttribute('aria-label') ?? element.textContent?.trim().slice(0, 40) ?? '',
        value: getComputedStyle(element).getPropertyValue(command.key ?? ''),
        cut: element.scrollWidth > element.clientWidth,
      }));
    }
    case 'startTimes':
      return startTimes(command.key ?? '', command.count ?? 30_000);
    case 'signOut':
      clearSession();
      return null;
    case 'syncStatus': {
      const database = getDatabase(getUser()?.organizationId ?? null);
      // The status is taken before counting: a sync may complete while the counts are read.
      const status = database.currentStatus;
      const counts = await tableCounts(database);
      const queued = (await database.getUploadQueueStats()).count;
      return { connected: status.connected, hasSynced: status.hasSynced ?? false, counts, queued };
    }
    case 'countsAtFirstSync': {
      // What a screen reads as soon as the status says the first download is complete.
      const user = await waitFor(() => getUser()?.organizationId, command.count ?? 60_000);
      const database = getDatabase(user);
      if (!database.currentStatus.hasSynced) {
        await new Promise<void>((resolve) => {
          const dispose = database.registerListener({
            statusChanged: (status) => {
              if (!status.hasSynced) return;
              dispose();
              resolve();
            },
          });
        });
      }
      return tableCounts(database);
    }
    case 'renameFirstTask': {
      const database = getDatabase(getUser()?.organizationId ?? null);
      const task = await database.get<{ id: string }>('SELECT id FROM "Task" ORDER BY id LIMIT 1');
      await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', [command.value ?? '', task.id]);
      return task.id;
    }
    case 'waitForSelector':
      await waitForSelector(command.selector ?? '', command.count ?? 60_000);
      return true;
    case 'countSelector':
      return document.querySelectorAll(command.selector ?? '').length;
    case 'benchBoardMove':
      return benchBoardMove(sessionDatabase(), command.key ?? '', command.value ?? '');
    case 'benchQueryAlone':
      return benchQueryAlone(sessionDatabase(), command.key ?? '', command.value ?? '');
    case 'benchDealStages':
      return benchDealStages(sessionDatabase());
    case 'benchDealsFirstRender':
      return benchDealsFirstRender();
    case 'benchDealsQueryAlone':
      return benchDealsQueryAlone(sessionDatabase());
    case 'benchDealDrop':
      return benchDealDrop(command.key ?? '', command.value ?? '');
    case 'benchDealMoveAlone':
      return benchDealMoveAlone(sessionDatabase(), command.key ?? '', command.value ?? '', getUser());
    case 'benchPickerOpen':
      return benchPickerOpen(sessionDatabase(), command.value);
    case 'taskTitle': {
      const row = await sessionDatabase().getOptional<{ title: string }>('SELECT title FROM "Task" WHERE id = ?', [command.key ?? '']);
      return row?.title ?? null;
    }
    case 'status': {
      const status = sessionDatabase().currentStatus;
      return {
        connected: status.connected,
        hasSynced: status.hasSynced ?? false,
        uploading: status.dataFlowStatus.uploading ?? false,
        writeInFlight: document.documentElement.hasAttribute(WRITE_IN_FLIGHT_ATTRIBUTE),
      };
    }
    case 'importContacts':
      return importContacts(command.count ?? 0, command.key ?? '');
    case 'localRows': {
      // Opens no database before the stored session is known, as the application itself does.
      await initSessionStorage();
      if (!getToken()) return { signedIn: false, tasks: 0 };
      const row = await sessionDatabase().get<{ n: number }>('SELECT count(*) AS n FROM "Task"');
      return { signedIn: true, tasks: row.n };
    }
    case 'benchLocalCopy':
      return benchLocalCopy();
    case 'benchEdits':
      return benchEdits(command.count ?? 0);
    case 'benchRequestAndCommit':
      return benchRequestAndCommit(command.count ?? 0);
    case 'startDrainProbe':
      startDrainProbe(sessionDatabase());
      return null;
    case 'stopDrainProbe':
      return stopDrainProbe();
    case 'benchEditCost':
      return benchEditCost(sessionDatabase(), command.count ?? 0);
    case 'probeDatabase':
      return probeDatabase();
    case 'startCrashWrites':
      return startCrashWrites({ cacheKib: command.count ?? null, synchronous: command.synchronous ?? null, commits: command.commits ?? null });
    case 'crashWritesCommitted':
      return crashWritesCommitted();
    case 'checkCrashWrites':
      return checkCrashWrites();
    case 'benchImportContacts':
      return benchImportContacts(command.count ?? 0, command.key ?? '');
    case 'benchUsableImport':
      return benchUsableImport(sessionDatabase(), command.count ?? 0, command.key ?? '', command.value === 'hold-cache', undefined, command.noteRepeats);
    case 'benchUploadRecord':
      return benchUploadRecord(sessionDatabase(), command.count ?? 0);
    case 'workerWasmBytes':
      return workerWasmBytes(sessionDatabase());
    case 'benchTabSwitch':
      return benchTabSwitch(command.key ?? '');
    case 'benchAllRows':
      return allRows(sessionDatabase());
    case 'databaseSize':
      return databaseSize(sessionDatabase());
    case 'sessionDatabaseState':
      return databaseState(sessionDatabase());
    case 'benchRoundTrips':
      return benchRoundTrips(sessionDatabase(), command.count ?? 0);
    case 'signInTimeline':
      return signInTimeline(command.email ?? '', command.password ?? '');
    case 'signInPhases':
      return signInPhases(signedInDatabase, command.count ?? 900_000);
    case 'benchVaultSave':
      return benchVaultSave(command.count ?? 0);
    case 'flush':
      await flushSessionPersistence();
      return null;
    case 'reload':
      setTimeout(() => location.reload(), 0);
      return null;
    case 'holdWrites':
      // Another write of the page (a download's batch, an edit) holds the database for `count` ms; answers once it holds it.
      await new Promise<void>((held) => {
        void sessionDatabase().writeLock(async () => {
          held();
          await new Promise((resolve) => setTimeout(resolve, command.count ?? 0));
        });
      });
      return null;
    default:
      throw new Error(`unknown agent command ${command.name}`);
  }
}

function startAgent(agentUrl: string, earlyErrors: string[]): void {
  const post = (path: string, body: unknown) =>
    fetch(`${agentUrl}/${path}`, { method: 'POST', body: JSON.stringify(body) }).catch(() => undefined);
  for (const message of earlyErrors) void post('page-error', { message });
  window.addEventListener('error', (event) => void post('page-error', { message: String(event.message) }));
  window.addEventListener('unhandledrejection', (event) => void post('page-error', { message: String(event.reason) }));
  subscribeSession(() => void post('event', { name: 'session', token: getToken() }));
  const loop = async () => {
    for (;;) {
      const response = await fetch(`${agentUrl}/next`).catch(() => null);
      if (!response || !response.ok) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        continue;
      }
      if (response.status === 204) continue;
      const command = (await response.json()) as AgentCommand;
      try {
        await post('result', { id: command.id, ok: true, value: await runCommand(command) });
      } catch (error) {
        await post('result', { id: command.id, ok: false, error: String(error) });
      }
    }
  };
  void post('event', { name: 'loaded' }).then(loop);
}

/** earlyErrors: the page's failures from before the hooks were loaded. */
export function installE2eHooks(earlyErrors: string[] = []): void {
  recordSignInPhases();
  Object.assign(window, {
    norvaneE2E: {
      BackendApi,
      getDatabase,
      connectDatabase,
      disconnectDatabase,
      clearDatabase,
      resolveDatabaseFile,
      readDatabaseFileMap,
      getToken,
      getUser,
      setSession,
      clearSession,
      benchLocalCopy,
      benchEdits,
      benchRequestAndCommit,
      probeDatabase,
      startCrashWrites,
      crashWritesCommitted,
      checkCrashWrites,
      sessionDatabaseState: () => databaseState(sessionDatabase()),
      benchImportContacts,
      benchUsableImport: (count: number, tag: string, holdCache = false, noteRepeats?: number) =>
        benchUsableImport(sessionDatabase(), count, tag, holdCache, undefined, noteRepeats),
      workerWasmBytes: () => workerWasmBytes(sessionDatabase()),
      benchTabSwitch,
      benchUploadRecord: (rows: number) => benchUploadRecord(sessionDatabase(), rows),
      benchAllRows: () => allRows(sessionDatabase()),
      databaseSize: () => databaseSize(sessionDatabase()),
      startDrainProbe: () => startDrainProbe(sessionDatabase()),
      stopDrainProbe,
      benchEditCost: (n: number) => benchEditCost(sessionDatabase(), n),
      benchRoundTrips: (rounds: number) => benchRoundTrips(sessionDatabase(), rounds),
      benchDealStages: () => benchDealStages(sessionDatabase()),
      benchDealsFirstRender,
      benchDealsQueryAlone: () => benchDealsQueryAlone(sessionDatabase()),
      benchDealDrop,
      benchDealMoveAlone: (from: string, to: string) => benchDealMoveAlone(sessionDatabase(), from, to, getUser()),
      benchPickerOpen: () => benchPickerOpen(sessionDatabase()),
      signInTimeline,
      signInPhases: (limitMs: number) => signInPhases(signedInDatabase, limitMs),
    },
  });
  const agentUrl = import.meta.env.VITE_E2E_AGENT_URL;
  if (agentUrl) startAgent(agentUrl, earlyErrors);
}
