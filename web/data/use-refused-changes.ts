import { useEffect, useState } from 'react';
import { useDatabase } from './org-database';
import { listRefused, subscribeRefusedChanges, type RefusedChange } from './sync/refused-changes';
import { currentUserId, useSession } from './session/session-store';

export type RefusedChangesState = { changes: RefusedChange[]; ownerId: string | null };

const NONE: RefusedChange[] = [];

/** The signed-in account's refused changes kept on this device, read again whenever they change. */
export function useRefusedChanges(): RefusedChangesState {
  const database = useDatabase();
  const ownerId = currentUserId(useSession().user);
  const [state, setState] = useState<{ key: string; changes: RefusedChange[] } | null>(null);
  const key = ownerId ?? '';

  useEffect(() => {
    if (ownerId === null) return undefined;
    let live = true;
    const read = () => {
      listRefused(database, ownerId).then(
        (changes) => live && setState({ key: ownerId, changes }),
        (error: unknown) => console.error('[sync] refused changes:', error),
      );
    };
    read();
    const unsubscribe = subscribeRefusedChanges(read);
    return () => {
      live = false;
      unsubscribe();
    };
  }, [database, ownerId]);

  return { changes: state?.key === key && ownerId !== null ? state.changes : NONE, ownerId };
}
