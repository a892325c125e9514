import { useCallback, useEffect, useMemo, useRef, type Dispatch, type SetStateAction } from 'react';
import type { DealAuthor, DealBoardRow, DealDatabase, DealStageRow } from '../../../data/records/deals';
import type { StageType } from '../../../shared/stage-types';
import type { DealCardHandlers } from './deal-card';
import { createProjectFromDeal, duplicateOneDeal, moveDealQuietly, moveDealWithToast, quickMoveDeal } from './deal-actions';
import { dropSuccessText } from './deal-rules';

export type DealCardHandlerInputs = {
  db: DealDatabase;
  user: DealAuthor;
  stages: readonly DealStageRow[];
  onNavigate?: (tab: string, id?: string | null) => void;
  toggleSelect: (id: string) => void;
  setExpandedId: Dispatch<SetStateAction<string | null>>;
  setEditId: (id: string | null) => void;
  setDeleteId: (id: string | null) => void;
};

// The cards' callbacks keep one identity for the life of the board, reading the
// latest inputs through a ref, so a change of one card redraws only that card.
export function useDealCardHandlers(inputs: DealCardHandlerInputs): {
  handlers: Omit<DealCardHandlers, 'cardProps'>;
  handleDrop: (deal: DealBoardRow, column: DealStageRow) => void;
} {
  const latest = useRef(inputs);
  // Deals whose project insert is running; lives as long as the board.
  const inFlight = useRef(new Set<string>());
  useEffect(() => {
    latest.current = inputs;
  });
  const { onNavigate } = inputs;
  const handlers = useMemo(
    () => ({
      onToggleSelect: (id: string) => latest.current.toggleSelect(id),
      onToggleExpand: (id: string) => latest.current.setExpandedId((current) => (current === id ? null : id)),
      onStageChange: (deal: DealBoardRow, stageId: string) => {
        const { db, user } = latest.current;
        void moveDealQuietly(db, deal, stageId, user);
      },
      onQuickMove: (deal: DealBoardRow, type: StageType) => {
        const { db, user, stages } = latest.current;
        void quickMoveDeal(db, deal, type, stages, user);
      },
      onCreateProject: (deal: DealBoardRow) => {
        void createProjectFromDeal(latest.current.db, deal, inFlight.current);
      },
      onDuplicate: (id: string) => {
        const { db, user } = latest.current;
        void duplicateOneDeal(db, id, user);
      },
      onEdit: (id: string) => latest.current.setEditId(id),
      onDelete: (id: string) => latest.current.setDeleteId(id),
      onNavigate,
    }),
    [onNavigate],
  );
  const handleDrop = useCallback((deal: DealBoardRow, column: DealStageRow) => {
    const { db, user } = latest.current;
    void moveDealWithToast(db, deal, column.id, user, dropSuccessText(column));
  }, []);
  return { handlers, handleDrop };
}
