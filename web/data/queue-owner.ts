// Whose changes the upload queue holds. The local database belongs to the organisation, and people of
// one organisation may take turns on one computer: queued changes of one person are never sent under
// another's session. When someone else opens the database, the queue's entries move, unchanged and in
// order, into a holding table under their author; the author's next sign-in puts them back into the
// queue before anything is uploaded. So the queue only ever holds the signed-in person's changes, and
// theirs are never stuck behind another's.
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
const SETUP = [
  `CREATE TABLE IF NOT EXISTS norvane_held_crud (
    id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id TEXT NOT NULL, owner_email TEXT, tx_id INTEGER, data TEXT NOT NULL)`,
  'CREATE INDEX IF NOT EXISTS norvane_held_crud_owner ON norvane_held_crud (owner_id, id)',
  'CREATE TABLE IF NOT EXISTS norvane_queue_owner (id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL, email TEXT)',
];

const HELD_SQL = `SELECT owner_id AS userId, MAX(owner_email) AS email, COUNT(*) AS count
  FROM norvane_held_crud GROUP BY owner_id ORDER BY MIN(id)`;

async function heldOf(tx: OwnerTransaction, except: string): Promise<HeldChanges[]> {
  return (await tx.getAll<HeldChanges>(HELD_SQL)).filter((held) => held.userId !== except);
}

/**
 * Makes the queue the given person's, in one transaction: the entries of the queue's previous owner
 * move to the holding table, the person's own held entries come back. Answers what stays held for
 * other accounts.
 */
export async function claimUploadQueue(database: OwnerDatabase, owner: QueueOwner): Promise<HeldChanges[]> {
  return withUploadLock(database, () => claimInTransaction(database, owner));
}

function claimInTransaction(database: OwnerDatabase, owner: QueueOwner): Promise<HeldChanges[]> {
  return database.writeTransaction(async (tx) => {
    for (const sql of SETUP) await tx.execute(sql);
    const [previous] = await tx.getAll<{ userId: string; email: string | null }>(
      'SELECT user_id AS userId, email FROM norvane_queue_owner WHERE id = 1',
    );
    if (previous && previous.userId !== owner.userId) {
      await tx.execute(
        'INSERT INTO norvane_held_crud (owner_id, owner_email, tx_id, data) SELECT ?, ?, tx_id, data FROM ps_crud ORDER BY id',
        [previous.userId, previous.email],
      );
      await tx.execute('DELETE FROM ps_crud');
      await tx.execute('INSERT INTO ps_crud (data, tx_id) SELECT data, tx_id FROM norvane_held_crud WHERE owner_id = ? ORDER BY id', [
        owner.userId,
      ]);
      await tx.execute('DELETE FROM norvane_held_crud WHERE owner_id = ?', [owner.userId]);
    }
    await tx.execute('INSERT OR REPLACE INTO norvane_queue_owner (id, user_id, email) VALUES (1, ?, ?)', [owner.userId, owner.email]);
    return heldOf(tx, owner.userId);
  });
}
