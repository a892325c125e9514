// Whose changes the upload queue holds. The local database belongs to the organisation, and people of
// one organisation may take turns on one computer: queued changes of one person are never sent under
// another's session. When someone else opens the database, the queue's entries move, unchanged and in
// order, into a holding table under their author; the author's next sign-in puts them back into the
// queue before anything is uploaded. So the queue only ever holds the signed-in person's changes, and
// theirs are never stuck behind another's.
//
// The move waits for the upload in flight, which may take long on a slow line, while the next person
// already edits. So the hand-over is marked the moment it is asked for: the queue's last entry of that
// moment is recorded, and only the entries up to it are the previous person's.
import { withUploadLock } from './upload-lock';

export type QueueOwner = { userId: string; email: string | null };

/** Changes of another account kept on this device, not in the upload queue. */
export type HeldChanges = { userId: string; email: string | null; count: number };

type OwnerTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

export type OwnerDatabase = OwnerTransaction & {
  writeTransaction: <Result>(callback: (tx: OwnerTransaction) => Promise<Result>) => Promise<Result>;
};

// Plain local tables beside the sync library's own: they are not synchronised and survive its clear.
// A hand-over says: the queue's entries after `last_entry` are `user_id`'s (up to the next hand-over).
const SETUP = [
  `CREATE TABLE IF NOT EXISTS norvane_held_crud (
    id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id TEXT NOT NULL, owner_email TEXT, tx_id INTEGER, data TEXT NOT NULL)`,
  'CREATE INDEX IF NOT EXISTS norvane_held_crud_owner ON norvane_held_crud (owner_id, id)',
  'CREATE TABLE IF NOT EXISTS norvane_queue_owner (id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL, email TEXT)',
  `CREATE TABLE IF NOT EXISTS norvane_queue_handover (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, email TEXT, last_entry INTEGER NOT NULL)`,
];

const HELD_SQL = `SELECT owner_id AS userId, MAX(owner_email) AS email, COUNT(*) AS count
  FROM norvane_held_crud GROUP BY owner_id ORDER BY MIN(id)`;

type Owner = { userId: string; email: string | null };
type HandOver = Owner & { id: number; lastEntry: number };

async function heldOf(tx: OwnerTransaction, except: string): Promise<HeldChanges[]> {
  return (await tx.getAll<HeldChanges>(HELD_SQL)).filter((held) => held.userId !== except);
}

async function ownerAndHandOvers(tx: OwnerTransaction): Promise<{ owner: Owner | undefined; handOvers: HandOver[] }> {
  for (const sql of SETUP) await tx.execute(sql);
  const [owner] = await tx.getAll<Owner>('SELECT user_id AS userId, email FROM norvane_queue_owner WHERE id = 1');
  const handOvers = await tx.getAll<HandOver>('SELECT id, user_id AS userId, email, last_entry AS lastEntry FROM norvane_queue_handover ORDER BY id');
  return { owner, handOvers };
}

/**
 * Records that the queue's entries from now on are the person's, unless they already are. Its own
 * short transaction, queued at the database before any edit of the new session; the entry ids of
 * the sync library's queue only grow, so no later entry falls at or below the recorded one.
 * Answers the id of the latest hand-over recorded now (0 when none): the claim settles those up to
 * it, and leaves the ones after it to the claims of the people who signed in later.
 */
export function markHandOver(database: OwnerDatabase, person: QueueOwner): Promise<number> {
  return database.writeTransaction(async (tx) => {
    const { owner, handOvers } = await ownerAndHandOvers(tx);
    const latest = handOvers.at(-1) ?? owner;
    if (latest?.userId !== person.userId) {
      await tx.execute(
        'INSERT INTO norvane_queue_handover (user_id, email, last_entry) SELECT ?, ?, COALESCE(MAX(id), 0) FROM ps_crud',
        [person.userId, person.email],
      );
    }
    const [mark] = await tx.getAll<{ id: number | null }>('SELECT MAX(id) AS id FROM norvane_queue_handover');
    return mark?.id ?? 0;
  });
}

/** The queue cut at its hand-overs: each run of entries with its author (null: nobody claimed the queue yet). */
export type QueueRun = { owner: Owner | null; after: number; upTo: number | null };

export function queueRuns(owner: Owner | null, handOvers: readonly Omit<HandOver, 'id'>[]): QueueRun[] {
  const runs: QueueRun[] = [];
  let current: QueueRun = { owner, after: 0, upTo: null };
  for (const handOver of handOvers) {
    runs.push({ ...current, upTo: handOver.lastEntry });
    current = { owner: { userId: handOver.userId, email: handOver.email }, after: handOver.lastEntry, upTo: null };
  }
  runs.push(current);
  return runs;
}

/**
 * Makes the queue the given person's: the hand-over is marked at once, and the move itself waits
 * for the upload in flight (finished under its owner's session). Every run of the queue that is
 * another person's moves to the holding table; the person's own held entries come back ahead of
 * the ones they made since, so each person's changes still go up in the order they were made.
 * Answers what stays held for other accounts.
 */
export function claimUploadQueue(database: OwnerDatabase, person: QueueOwner): Promise<HeldChanges[]> {
  const marked = markHandOver(database, person);
  // Awaited under the lock below; until then a failed mark must not count as an unhandled rejection.
  marked.catch(() => undefined);
  return withUploadLock(database, async () => claimInTransaction(database, person, await marked));
}

function claimInTransaction(database: OwnerDatabase, person: QueueOwner, through: number): Promise<HeldChanges[]> {
  return database.writeTransaction(async (tx) => {
    const { owner, handOvers } = await ownerAndHandOvers(tx);
    // A queue nobody claimed before is the claimant's.
    const runs = queueRuns(owner ?? null, handOvers).map((run) => ({ ...run, owner: run.owner ?? person }));
    const [ownHeld] = await tx.getAll<{ count: number }>('SELECT COUNT(*) AS count FROM norvane_held_crud WHERE owner_id = ?', [person.userId]);
    if (runs.some((run) => run.owner.userId !== person.userId) || (ownHeld?.count ?? 0) > 0) {
      // Every run goes to its author's held entries, the person's own after their older ones; then
      // the person's come back, oldest first, with new entry ids at the queue's end.
      for (const run of runs) {
        await tx.execute(
          `INSERT INTO norvane_held_crud (owner_id, owner_email, tx_id, data)
            SELECT ?, ?, tx_id, data FROM ps_crud WHERE id > ? AND (? IS NULL OR id <= ?) ORDER BY id`,
          [run.owner.userId, run.owner.email, run.after, run.upTo, run.upTo],
        );
      }
      await tx.execute('DELETE FROM ps_crud');
      await tx.execute('INSERT INTO ps_crud (data, tx_id) SELECT data, tx_id FROM norvane_held_crud WHERE owner_id = ? ORDER BY id', [
        person.userId,
      ]);
      await tx.execute('DELETE FROM norvane_held_crud WHERE owner_id = ?', [person.userId]);
    }
    // Hand-overs asked for after this claim stay for their own claims: every entry in the queue now
    // is the person's, and the entries made from now on belong to whoever signed in last.
    await tx.execute('DELETE FROM norvane_queue_handover WHERE id <= ?', [through]);
    await tx.execute('UPDATE norvane_queue_handover SET last_entry = (SELECT COALESCE(MAX(id), 0) FROM ps_crud)');
    await tx.execute('INSERT OR REPLACE INTO norvane_queue_owner (id, user_id, email) VALUES (1, ?, ?)', [person.userId, person.email]);
    return heldOf(tx, person.userId);
  });
}
