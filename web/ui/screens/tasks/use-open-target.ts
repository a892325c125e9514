import { useEffect, useRef } from 'react';
import { findTopLevelTaskId, useTaskDatabase } from '../../../data/records/tasks';

export type OpenTarget = { id: string; n: number };

/**
 * Runs `onOpen` with the top-level task of every new open request (a new id or
 * counter). A subtask's request opens its parent task; an unknown id opens nothing.
 */
export function useOpenTarget(target: OpenTarget | null, onOpen: (taskId: string) => void): void {
  const db = useTaskDatabase();
  const latest = useRef(onOpen);
  useEffect(() => {
    latest.current = onOpen;
  });
  const id = target?.id ?? null;
  const n = target?.n ?? null;
  useEffect(() => {
    if (!id) return;
    let live = true;
    findTopLevelTaskId(db, id).then(
      (topId) => {
        if (live) latest.current(topId ?? id);
      },
      () => {
        if (live) latest.current(id);
      },
    );
    return () => {
      live = false;
    };
  }, [db, id, n]);
}
