// Benchmark: whether the window stays usable while a large CSV import goes up and comes back. The
// import runs through the contacts tab's own dialog, driven from inside the page (the desktop host's
// window has no test tool); meanwhile a one-row query is sent every second, and each answer's delay
// is taken from the second it was due, so a stalled main thread counts as well as a held database.
// The database's lock holds are recorded with what ran in them, to show where the time goes.
import type { LocalDatabase } from '../data/database-registry';
import { raisePageCache } from '../data/database/page-cache';

type Lock = (fn: (context: LockContext) => Promise<unknown>, options?: unknown) => Promise<unknown>;
type Statement = (sql: string, parameters?: unknown[]) => Promise<unknown>;
type LockContext = { executeRaw: Statement; executeBatch: Statement };
type Adapter = { readLock: Lock; writeLock: Lock };

/** One hold of the database's connection: what it ran first, how long it waited and held it. */
export type LockHold = { kind: 'read' | 'write'; label: string; at: number; waitMs: number; heldMs: number; statements: number; longestMs: number; longest: string };

const TRANSACTION_STATEMENT = /^\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\b/i;

/** The statement's first words, and for the sync core's control calls the command they carry. */
function describe(sql: string, parameters: unknown[] | undefined): string {
  const text = sql.replace(/\s+/g, ' ').trim().slice(0, 70);
  if (/powersync_control/.test(sql) && typeof parameters?.[0] === 'string') return `powersync_control(${parameters[0]})`;
  if (Array.isArray(parameters?.[0])) return `${text} (batch of ${parameters.length})`;
  return text;
}

/** Records every hold of the database's connection that lasts at least `minMs`, until stopped. */
export function recordLockHolds(database: LocalDatabase, minMs: number): { holds: LockHold[]; stop: () => void } {
  const adapter = (database as unknown as { database: Adapter }).database;
  const { readLock, writeLock } = adapter;
  const holds: LockHold[] = [];
  const origin = performance.now();
  const recorded = (lock: Lock, kind: LockHold['kind']): Lock =>
    (fn, options) => {
      const asked = performance.now();
      return lock.call(adapter, async (context) => {
        const hold: LockHold = { kind, label: '', at: 0, waitMs: 0, heldMs: 0, statements: 0, longestMs: 0, longest: '' };
        const started = performance.now();
        hold.at = started - origin;
        hold.waitMs = started - asked;
        const timed = (run: Statement): Statement =>
          async (sql, parameters) => {
            const label = describe(sql, parameters);
            if (!hold.label && !TRANSACTION_STATEMENT.test(sql)) hold.label = label;
            const begun = performance.now();
            try {
              return await run.call(context, sql, parameters);
            } finally {
              const took = performance.now() - begun;
              hold.statements++;
              if (took > hold.longestMs) {
                hold.longestMs = took;
                hold.longest = label;
              }
            }
          };
        context.executeRaw = timed(context.executeRaw);
        context.executeBatch = timed(context.executeBatch);
        try {
          return await fn(context);
        } finally {
          hold.heldMs = performance.now() - started;
          if (hold.heldMs >= minMs) holds.push(hold);
        }
      }, options);
    };
  adapter.readLock = recorded(readLock, 'read');
  adapter.writeLock = recorded(writeLock, 'write');
  return {
    holds,
    stop: () => {
      adapter.readLock = readLock;
      adapter.writeLock = writeLock;
    },
  };
}

/** One sample: when it was due (ms since the start), how long its answer took from then, what it saw. */
export type UsableSample = { at: number; ms: number; queued: boolean; back: boolean; skeleton: boolean };

// A one-row read as a screen makes it (a record by id), which also tells whether the queue still holds
// changes and whether the import's last row has come back from the backend (the backend fills in its
// organisation).
const SAMPLE_SQL = `SELECT
  (SELECT organizationId FROM "Contact" WHERE id = ?) AS org,
  EXISTS (SELECT 1 FROM ps_crud) AS queued`;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function until(probe: () => boolean, limitMs: number, what: string): Promise<void> {
  const deadline = performance.now() + limitMs;
  return new Promise((resolve, reject) => {
    const check = () => {
      if (probe()) return resolve();
      if (performance.now() > deadline) return reject(new Error(`timed out: ${what}`));
      setTimeout(check, 50);
    };
    check();
  });
}

function button(root: ParentNode, text: string): HTMLButtonElement | null {
  return [...root.querySelectorAll<HTMLButtonElement>('button')].find((b) => (b.textContent ?? '').trim() === text && !b.disabled) ?? null;
}

/**
 * The contacts file of the benchmark: rows of about 700 bytes, as in the reported 35 MB import; fewer
 * repeats of the note make shorter rows, so that 100,000 of them stay within the import's file size.
 */
export function usableContactsFile(count: number, tag: string, noteRepeats = 4): string {
  const note = 'Руководитель направления по работе с ключевыми клиентами и партнёрами '.repeat(noteRepeats);
  const lines = Array.from(
    { length: count },
    (_, i) => `Имя ${tag}${i},Фамилия ${i},u${tag}${i}@usable.example,+7 900 ${String(i).padStart(7, '0')},${note}${i}`,
  );
  return `\ufeffИмя,Фамилия,Email,Телефон,Должность\n${lines.join('\n')}\n`;
}

export type UsableImport = {
  fileBytes: number;
  samples: UsableSample[];
  holds: LockHold[];
  /** Milliseconds since the start: the click on "Импортировать", its toast, the empty queue, the rows back. */
  phases: { clicked: number; imported: number; queueEmpty: number; rowsBack: number };
  rowsBack: number;
};

/**
 * Imports `count` contacts through the contacts tab's dialog and samples a one-row query every second
 * until the queue is empty and the import's rows have come back from the backend.
 */
export async function benchUsableImport(
  database: LocalDatabase,
  count: number,
  tag: string,
  holdCache = false,
  limitMs = 1_800_000,
  noteRepeats = 4,
): Promise<UsableImport> {
  const text = usableContactsFile(count, tag, noteRepeats);
  const lastEmail = `u${tag}${count - 1}@usable.example`;
  document.querySelector<HTMLElement>('nav[aria-label="Разделы"] button[data-tab="contacts"]')?.click();
  await until(() => button(document, 'Импорт') !== null, 60_000, 'the import button');
  // Give the screen's first list a moment, as a user would look at it before importing.
  await sleep(1_000);

  // An experiment: the page cache kept raised from the import until its rows are back.
  const releaseCache = holdCache ? await raisePageCache(database) : null;
  const origin = performance.now();
  const recorder = recordLockHolds(database, 100);
  const samples: UsableSample[] = [];
  const pending = new Set<Promise<void>>();
  let lastId = '';
  let stopped = false;
  const phases = { clicked: 0, imported: 0, queueEmpty: 0, rowsBack: 0 };
  const sampling = (async () => {
    for (let due = origin; !stopped; due += 1_000) {
      await sleep(Math.max(0, due - performance.now()));
      // Seconds the main thread missed are one late sample, not several.
      while (performance.now() - due > 1_000) due += 1_000;
      const skeleton = document.querySelector('main [data-slot="skeleton"]') !== null;
      const sample: UsableSample = { at: due - origin, ms: -1, queued: true, back: false, skeleton };
      samples.push(sample);
      const answered = database.get<{ org: string | null; queued: number }>(SAMPLE_SQL, [lastId]).then((row) => {
        sample.ms = performance.now() - due;
        sample.queued = row.queued !== 0;
        sample.back = lastId !== '' && row.org !== null;
        const now = performance.now() - origin;
        if (phases.imported > 0 && !sample.queued && phases.queueEmpty === 0) phases.queueEmpty = now;
        if (sample.back && !sample.queued && phases.rowsBack === 0) phases.rowsBack = now;
      });
      pending.add(answered);
      void answered.finally(() => pending.delete(answered));
    }
  })();

  try {
    button(document, 'Импорт')?.click();
    await until(() => document.querySelector('[data-slot="csv-import-dialog"] input[type="file"]') !== null, 30_000, 'the import dialog');
    const dialog = document.querySelector<HTMLElement>('[data-slot="csv-import-dialog"]')!;
    const input = dialog.querySelector<HTMLInputElement>('input[type="file"]')!;
    const files = new DataTransfer();
    files.items.add(new File([text], 'usable.csv', { type: 'text/csv' }));
    input.files = files.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await until(() => (dialog.textContent ?? '').includes(`строк: ${count}`) && button(dialog, 'Импортировать') !== null, 300_000, 'the file read');
    phases.clicked = performance.now() - origin;
    button(dialog, 'Импортировать')!.click();
    await until(() => (document.body.textContent ?? '').includes(`Импортировано: ${count}`), limitMs, 'the import toast');
    phases.imported = performance.now() - origin;
    const row = await database.get<{ id: string }>('SELECT id FROM "Contact" WHERE email = ?', [lastEmail]);
    lastId = row.id;
    await until(() => phases.rowsBack > 0, limitMs, 'the rows back from the backend');
  } finally {
    stopped = true;
    await sampling;
    await Promise.all([...pending]);
    recorder.stop();
    await releaseCache?.();
  }
  const back = await database.get<{ n: number }>(
    `SELECT COUNT(*) AS n FROM "Contact" WHERE email LIKE ? AND organizationId IS NOT NULL`,
    [`u${tag}%@usable.example`],
  );
  return { fileBytes: new TextEncoder().encode(text).length, samples, holds: recorder.holds, phases, rowsBack: back.n };
}
