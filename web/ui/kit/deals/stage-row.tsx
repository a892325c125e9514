import { ArrowDown, ArrowUp, Trash2 } from 'lucide-react';
import { STAGE_TYPES, STAGE_TYPE_LABELS, stageTypeOf } from '../../../shared/stage-types';
import type { StageEditorRow } from '../../../data/records/pipelines';
import { UiButton } from '../button';
import { inputClasses } from '../input';
import { mergeClasses } from '../merge-classes';
import { StageColorInput } from './stage-color-input';
import { StageNameInput } from './stage-name-input';

export type StageRowProps = {
  stage: StageEditorRow;
  first: boolean;
  last: boolean;
  only: boolean;
  onRename: (name: string) => void;
  onColor: (color: string) => void;
  onType: (type: string) => void;
  onMove: (step: -1 | 1) => void;
  onDelete: () => void;
};

function deleteTitle(stage: StageEditorRow, only: boolean): string {
  if (stage.dealCount > 0) return 'В колонке есть сделки';
  if (only) return 'Нельзя удалить последнюю колонку';
  return 'Удалить';
}

export function StageRow({ stage, first, last, only, onRename, onColor, onType, onMove, onDelete }: StageRowProps) {
  const hasDeals = stage.dealCount > 0;
  return (
    <div data-slot="stage-row" data-stage-id={stage.id} className="flex items-center gap-2">
      <StageColorInput value={stage.color} onSave={onColor} />
      <StageNameInput value={stage.name ?? ''} onSave={onRename} />
      <select
        aria-label="Тип колонки"
        value={stageTypeOf(stage.type)}
        disabled={hasDeals}
        title={hasDeals ? 'Нельзя менять тип: в колонке есть сделки' : undefined}
        onChange={(event) => onType(event.target.value)}
        className={mergeClasses(inputClasses, 'h-8 w-28 shrink-0 py-0 text-xs')}
      >
        {STAGE_TYPES.map((type) => (
          <option key={type} value={type}>
            {STAGE_TYPE_LABELS[type]}
          </option>
        ))}
      </select>
      <span data-slot="stage-deal-count" className="w-8 text-right text-xs text-muted-foreground tabular-nums">
        {stage.dealCount}
      </span>
      <UiButton variant="ghost" size="icon" aria-label="Выше" disabled={first} onClick={() => onMove(-1)}>
        <ArrowUp />
      </UiButton>
      <UiButton variant="ghost" size="icon" aria-label="Ниже" disabled={last} onClick={() => onMove(1)}>
        <ArrowDown />
      </UiButton>
      <UiButton
        variant="ghost"
        size="icon"
        aria-label="Удалить колонку"
        title={deleteTitle(stage, only)}
        disabled={hasDeals || only}
        onClick={onDelete}
      >
        <Trash2 />
      </UiButton>
    </div>
  );
}
