import { Ban, RotateCcw, Trophy } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { inputClasses } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import type { DealBoardRow, DealStageRow, DealView } from '../../../data/records/deals';
import type { StageType } from '../../../shared/stage-types';

export type QuickMoves = { won: boolean; lost: boolean; open: boolean };

export type DealCardActionsProps = {
  deal: DealBoardRow;
  view: DealView;
  stageType: StageType;
  stages: readonly DealStageRow[];
  quickMoves: QuickMoves;
  onStageChange: (deal: DealBoardRow, stageId: string) => void;
  onQuickMove: (deal: DealBoardRow, type: StageType) => void;
};

export function DealCardActions({ deal, view, stageType, stages, quickMoves, onStageChange, onQuickMove }: DealCardActionsProps) {
  if (view === 'closed') {
    return (
      <div className="flex items-center justify-between gap-2">
        {stageType === 'WON' ? (
          <UiBadge data-slot="deal-outcome">
            <Trophy className="mr-1 size-3" aria-hidden="true" />
            Выиграна
          </UiBadge>
        ) : (
          <UiBadge variant="destructive" data-slot="deal-outcome">
            <Ban className="mr-1 size-3" aria-hidden="true" />
            Проиграна
          </UiBadge>
        )}
        <UiButton variant="ghost" size="sm" disabled={!quickMoves.open} onClick={() => onQuickMove(deal, 'OPEN')}>
          <RotateCcw />В работу
        </UiButton>
      </div>
    );
  }
  const known = stages.some((stage) => stage.id === deal.stageId);
  return (
    <div className="grid gap-1">
      <select
        aria-label="Стадия сделки"
        value={deal.stageId ?? ''}
        onChange={(event) => onStageChange(deal, event.target.value)}
        className={mergeClasses(inputClasses, 'h-7 cursor-pointer py-0 text-xs')}
      >
        {!known && <option value={deal.stageId ?? ''}>—</option>}
        {stages.map((stage) => (
          <option key={stage.id} value={stage.id}>
            → {stage.name ?? ''}
          </option>
        ))}
      </select>
      <div className="flex gap-1">
        <UiButton
          variant="ghost"
          size="sm"
          className="flex-1 text-emerald-600"
          disabled={!quickMoves.won}
          onClick={() => onQuickMove(deal, 'WON')}
        >
          <Trophy />
          Выиграна
        </UiButton>
        <UiButton
          variant="ghost"
          size="sm"
          className="flex-1 text-destructive"
          disabled={!quickMoves.lost}
          onClick={() => onQuickMove(deal, 'LOST')}
        >
          <Ban />
          Проиграна
        </UiButton>
      </div>
    </div>
  );
}
