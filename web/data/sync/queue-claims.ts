// Which signed-in person each database's upload queue has been made over to on this page, and what
// the last claim left held for other accounts (the notice of held changes reads it).
import { currentUserId, type SessionUser } from '../session/session-store';
import { claimUploadQueue, type HeldChanges, type OwnerDatabase } from './queue-owner';

type Claim = { userId: string; done: boolean; promise: Promise<HeldChanges[]> };

const claims = new WeakMap<OwnerDatabase, Claim>();
const held = new WeakMap<OwnerDatabase, HeldChanges[]>();
const heldListeners = new Set<() => void>();

const NONE_HELD: HeldChanges[] = [];

function setHeld(database: OwnerDatabase, changes: HeldChanges[]): void {
  held.set(database, changes);
  for (const listener of [...heldListeners]) listener();
}

/**
 * Makes the database's upload queue the signed-in person's (see queue-owner.ts). Asked for as soon
 * as the session's database is chosen, so it runs before any edit of the new session is written,
 * and ahead of the session's first upload on the upload lock. Only the latest claim of a database
 * publishes what stays held: an earlier one was made for someone who has gone.
 */
export function claimDatabase(database: OwnerDatabase, user: SessionUser | null): Promise<HeldChanges[]> {
  const userId = currentUserId(user);
  if (userId === null) return Promise.resolve([]);
  const current = claims.get(database);
  if (current?.userId === userId) return current.promise;
  const email = typeof user?.email === 'string' ? user.email : null;
  const claim: Claim = { userId, done: false, promise: claimUploadQueue(database, { userId, email }) };
  claims.set(database, claim);
  // The previous person's list is theirs: nothing is shown until this claim has run.
  if (current !== undefined) setHeld(database, NONE_HELD);
  claim.promise.then(
    (changes) => {
      claim.done = true;
      if (claims.get(database) === claim) setHeld(database, changes);
    },
    (error: unknown) => {
      // Nothing is uploaded for this session until a later claim succeeds (queueBelongsTo asks again).
      console.error('[sync] queue owner:', error);
      if (claims.get(database) === claim) claims.delete(database);
    },
  );
  return claim.promise;
}

/** Whether the queue may go out under this person's session: their claim has run. */
export function queueBelongsTo(database: OwnerDatabase, user: SessionUser | null): boolean {
  const userId = currentUserId(user);
  if (userId === null) return true;
  const claim = claims.get(database);
  if (claim?.userId === userId) return claim.done;
  // A claim that failed is asked for again at the client's next retry, so a session's sync does
  // not stop for good on one failed write.
  void claimDatabase(database, user).catch(() => undefined);
  return false;
}

/** What the latest claim of the database left held for other accounts; empty until it has run. */
export function heldChangesOf(database: OwnerDatabase): HeldChanges[] {
  return held.get(database) ?? NONE_HELD;
}

export function subscribeHeldChanges(listener: () => void): () => void {
  heldListeners.add(listener);
  return () => heldListeners.delete(listener);
}

/** The held changes a person may be told of: never their own. */
export function heldForOthers(changes: readonly HeldChanges[], userId: string | null): HeldChanges[] {
  return changes.filter((held) => held.userId !== userId);
}
