import { Download, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { inputClasses } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import type { DealStageRow } from '../../../data/records/deals';

export type DealSelectionBarProps = {
  count: number;
  stages: readonly DealStageRow[];
  onMove: (stageId: string) => void;
  onExport: () => void;
  onDelete: () => void;
  onClear: () => void;
};

export function DealSelectionBar({ count, stages, onMove, onExport, onDelete, onClear }: DealSelectionBarProps) {
  return (
    <div data-slot="deal-selection-bar" className="pointer-events-auto flex max-w-full flex-wrap items-center gap-2 rounded-md border bg-popover px-3 py-2 text-sm text-popover-foreground shadow-lg">
      <span data-slot="deal-selection-count">Выбрано: {count}</span>
      {/* Controlled to the placeholder, so it shows it again after every choice. */}
      <select
        aria-label="Переместить на стадию"
        value=""
        onChange={(event) => event.target.value !== '' && onMove(event.target.value)}
        className={mergeClasses(inputClasses, 'h-8 w-56 py-0 text-xs')}
      >
        <option value="" disabled>
          Переместить на стадию
        </option>
        {stages.map((stage) => (
          <option key={stage.id} value={stage.id}>
            → {stage.name ?? ''}
          </option>
        ))}
      </select>
      <UiButton variant="outline" size="sm" onClick={onExport}>
        <Download />
        Экспорт
      </UiButton>
      <UiButton variant="ghost" size="sm" className="text-destructive" onClick={onDelete}>
        <Trash2 />
        Удалить
      </UiButton>
      <UiButton variant="ghost" size="sm" onClick={onClear}>
        Снять
      </UiButton>
    </div>
  );
}
