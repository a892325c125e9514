import type { SyncStatus } from '@powersync/common';
import { createContext, useCallback, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { connectDatabase, disconnectDatabase, getDatabase, type LocalDatabase } from './database-registry';
import { claimDatabase, heldChangesOf, heldForOthers, subscribeHeldChanges } from './sync/queue-claims';
import type { HeldChanges } from './sync/queue-owner';
import { currentUserId, useSession } from './session/session-store';
import { queueCounterOf } from './database/upload-queue-count';

export type { SyncStatus } from '@powersync/common';

const DatabaseContext = createContext<LocalDatabase | null>(null);

export type OrgDatabaseProviderProps = { orgId: string | null; children: ReactNode };

/** Gives the organisation's database to the screens and keeps it connected while mounted. */
export function OrgDatabaseProvider({ orgId, children }: OrgDatabaseProviderProps) {
  const database = useMemo(() => getDatabase(orgId), [orgId]);
  const { user } = useSession();
  const userId = currentUserId(user);
  // Asked for while rendering, so that it is queued at the database before any screen's first write.
  useMemo(() => void claimDatabase(database, user).catch(() => undefined), [database, userId]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    connectDatabase(database).catch((error: unknown) => console.error('connect:', error));
    return () => {
      disconnectDatabase(database).catch(() => undefined);
    };
  }, [database]);
  return <DatabaseContext.Provider value={database}>{children}</DatabaseContext.Provider>;
}

export function useDatabase(): LocalDatabase {
  const database = useContext(DatabaseContext);
  if (!database) throw new Error('useDatabase: no OrgDatabaseProvider above this component');
  return database;
}

export type LiveQueryResult<Row> = { data: Row[]; isLoading: boolean; error: Error | null };

export type LiveQueryOptions = {
  /**
   * The parameters name one record (or the rows of one record): rows of another record are never
   * shown for it, so a new parameter set starts from loading again.
   */
  perRecord?: boolean;
};

type LiveQueryState<Row> = LiveQueryResult<Row> & { sql: string; key: string };

/** Rows equal column by column; values are what SQLite gives: texts, numbers, null. */
export function sameRows(a: readonly unknown[], b: readonly unknown[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const left = a[i] as Record<string, unknown>;
    const right = b[i] as Record<string, unknown>;
    const keys = Object.keys(left);
    if (keys.length !== Object.keys(right).length) return false;
    for (const column of keys) if (!Object.is(left[column], right[column]) || !(column in right)) return false;
  }
  return true;
}

// The tables a query reads, found once per query text: finding them costs two statements, which
// every screen's first render would otherwise pay again on each visit.
const watchedTables = new Map<string, string[]>();

// Live queries wait for the one connection in a line of their own, one at a time: a query of a screen
// just left then drops out of the line at once, instead of each taking and handing back the
// connection in a round trip to the database worker while the next screen's first query waits.
const lines = new WeakMap<LocalDatabase, Promise<unknown>>();

function readInLine<Row>(database: LocalDatabase, signal: AbortSignal, sql: string, values: unknown[]): Promise<Row[]> {
  const turn = (lines.get(database) ?? Promise.resolve()).then(() =>
    signal.aborted ? [] : database.readLock(async (tx) => (signal.aborted ? [] : (((await tx.execute(sql, values)).rows?._array ?? []) as Row[]))),
  );
  lines.set(database, turn.catch(() => undefined));
  return turn;
}

/**
 * Rows of a query, delivered again whenever a table it reads changes (a local write or a download).
 * Parameters are compared by value, so a new array with the same values does not re-run it.
 * When only the parameters change (a search text, a time bound), the previous rows stay shown until
 * the new ones arrive, so a list keeps its place; a new query text, or a new record of a per-record
 * query, shows loading until its first result.
 */
export function useLiveQuery<Row = Record<string, unknown>>(
  sql: string,
  parameters: unknown[] = [],
  options: LiveQueryOptions = {},
): LiveQueryResult<Row> {
  const database = useDatabase();
  const parametersKey = JSON.stringify(parameters);
  const key = `${sql}\u0000${parametersKey}`;
  const [state, setState] = useState<LiveQueryState<Row>>({ sql, key, data: [], isLoading: true, error: null });

  useEffect(() => {
    const controller = new AbortController();
    const values = JSON.parse(parametersKey) as unknown[];
    let shown: Row[] | null = null;
    const handleError = (error: Error) => {
      if (controller.signal.aborted) return;
      shown = null;
      setState((previous) => ({ sql, key, data: previous.key === key ? previous.data : [], isLoading: false, error }));
    };
    const watch = (tables: string[]) => {
      const query = database
        .customQuery<Row>({
          compile: () => ({ sql, parameters: values }),
          // A watch that ended while it waited for the connection runs nothing: a screen just left would
          // otherwise keep its queued queries running ahead of the next screen's.
          execute: () => readInLine<Row>(database, controller.signal, sql, values),
        })
        .watch({ triggerOnTables: tables, reportFetching: false });
      const dispose = query.registerListener({
        onData: (data) => {
          if (controller.signal.aborted) return;
          const rows = data as Row[];
          // A change elsewhere in a table re-runs the query; the same rows again render nothing.
          if (shown !== null && sameRows(shown, rows)) return;
          shown = rows;
          setState({ sql, key, data: rows, isLoading: false, error: null });
        },
        onError: handleError,
      });
      controller.signal.addEventListener('abort', () => {
        dispose();
        void query.close();
      });
    };
    const known = watchedTables.get(sql);
    if (known) watch(known);
    else
      database.resolveTables(sql, values).then(
        (tables) => {
          watchedTables.set(sql, tables);
          if (!controller.signal.aborted) watch(tables);
        },
        handleError,
      );
    return () => controller.abort();
  }, [database, sql, parametersKey, key]);

  if (state.key === key) return { data: state.data, isLoading: state.isLoading, error: state.error };
  // Another query text's rows, or another record's, are not this query's rows.
  if (state.sql !== sql || options.perRecord || state.isLoading) return { data: [], isLoading: true, error: null };
  return { data: state.data, isLoading: false, error: null };
}

/** The sync status of the database in context: connected, hasSynced, dataFlowStatus.uploading… */
export function useSyncStatus(): SyncStatus {
  const database = useDatabase();
  const subscribe = useMemo(
    () => (onChange: () => void) => database.registerListener({ statusChanged: onChange }),
    [database],
  );
  return useSyncExternalStore(subscribe, () => database.currentStatus);
}

/** Number of queued changes (entries, not transactions) not yet uploaded. */
export function useUploadQueueCount(): number {
  const database = useDatabase();
  const status = useSyncStatus();
  const counter = queueCounterOf(database);
  const count = useSyncExternalStore(counter.subscribe, counter.get);
  const { connected, hasSynced } = status;
  const uploading = status.dataFlowStatus.uploading;
  useEffect(() => counter.refresh(`${connected}/${hasSynced}/${uploading}`), [counter, connected, hasSynced, uploading]);
  return count;
}

/** Asks for a fresh count now: a view that must not show a count up to 3 s old (the sign-out question). */
export function useReadUploadQueueCountNow(): () => void {
  const database = useDatabase();
  return useCallback(() => queueCounterOf(database).readNow(), [database]);
}

/** Unsent changes of other accounts than the signed-in one that this device keeps for them (not in the upload queue). */
export function useHeldChanges(): HeldChanges[] {
  const database = useDatabase();
  const userId = currentUserId(useSession().user);
  const changes = useSyncExternalStore(subscribeHeldChanges, () => heldChangesOf(database));
  return useMemo(() => heldForOthers(changes, userId), [changes, userId]);
}
