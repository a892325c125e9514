// One turn at a time per database for the work that reads and empties its upload queue: an upload
// (with all its parts) and a change of the queue's owner. The owner changes only after the upload
// in flight has finished or failed, so a transaction the backend accepted is never held for later.
const tails = new WeakMap<object, Promise<unknown>>();

export function withUploadLock<Result>(database: object, run: () => Promise<Result>): Promise<Result> {
  const turn = (tails.get(database) ?? Promise.resolve()).then(run);
  tails.set(
    database,
    turn.catch(() => undefined),
  );
  return turn;
}
