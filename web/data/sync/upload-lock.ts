// One turn at a time per database for the work that reads and empties its upload queue: an upload
// (with all its parts) and a change of the queue's owner. The owner changes only after the upload
// in flight has finished or failed, so a transaction the backend accepted is never held for later.
const tails = new Map<unknown, Promise<unknown>>();

/**
 * The lock's key: the database file's name when the object has one. The sync library hands
 * `uploadData` a database object of its own choosing; the file is what both sides share.
 */
export function uploadLockKey(database: object): unknown {
  const name = (database as { database?: { name?: unknown } }).database?.name;
  return typeof name === 'string' && name !== '' ? name : database;
}

export function withUploadLock<Result>(database: object, run: () => Promise<Result>): Promise<Result> {
  const key = uploadLockKey(database);
  const turn = (tails.get(key) ?? Promise.resolve()).then(run);
  const tail = turn.then(
    () => undefined,
    () => undefined,
  );
  tails.set(key, tail);
  // The last turn of a key leaves no entry behind.
  void tail.then(() => {
    if (tails.get(key) === tail) tails.delete(key);
  });
  return turn;
}
