import { useState } from 'react';
import { ArrowDown, ArrowUp, Eye, EyeOff, RotateCcw } from 'lucide-react';
import { UiButton } from '../../kit/button';
import {
  UiDialog,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogTitle,
} from '../../kit/dialog';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { plainNumberText } from '../../kit/plain-number';
import {
  defaultBoardColumns,
  moveBoardColumn,
  normaliseBoardColumns,
  parseColumnLimit,
  saveBoardColumns,
  type BoardColumn,
} from './board-columns';

export type BoardColumnsDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  columns: readonly BoardColumn[];
  onChange: (columns: BoardColumn[]) => void;
};

const DESCRIPTION =
  'Настройте вид колонок: подпись, цвет, порядок и скрытие. Число справа — WIP-лимит (пусто = без лимита); превышение подсвечивается на доске. Набор статусов задач не меняется — задачи хранят стандартный статус. Настройка сохраняется на этом устройстве.';

export function BoardColumnsDialog({ open, onOpenChange, columns, onChange }: BoardColumnsDialogProps) {
  const [draft, setDraft] = useState<BoardColumn[]>(() => [...columns]);
  // A fresh working copy on every opening and whenever the list changes while open.
  const [source, setSource] = useState<{ open: boolean; columns: readonly BoardColumn[] }>({ open, columns });
  if (source.open !== open || source.columns !== columns) {
    setSource({ open, columns });
    setDraft([...columns]);
  }

  const update = (index: number, change: Partial<BoardColumn>) =>
    setDraft((current) => current.map((column, i) => (i === index ? { ...column, ...change } : column)));

  const handleSave = () => {
    const saved = normaliseBoardColumns(draft);
    saveBoardColumns(saved);
    onChange(saved);
    onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="board-columns-dialog" className="max-w-lg">
        <UiDialogHeader>
          <UiDialogTitle>Колонки доски задач</UiDialogTitle>
          <UiDialogDescription>{DESCRIPTION}</UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-2">
          {draft.map((column, index) => (
            <div key={column.code} data-code={column.code} className="flex items-center gap-2">
              <input
                type="color"
                aria-label="Цвет колонки"
                title="Цвет"
                value={column.color}
                onChange={(event) => update(index, { color: event.target.value })}
                className="h-8 w-9 shrink-0 cursor-pointer rounded border bg-transparent p-0.5"
              />
              <UiInput
                value={column.label}
                aria-label="Подпись колонки"
                onChange={(event) => update(index, { label: event.target.value })}
                className={mergeClasses('h-8', column.hidden && 'opacity-50')}
              />
              <UiInput
                type="number"
                min={1}
                placeholder="∞"
                title="WIP-лимит (пусто = без лимита)"
                aria-label="WIP-лимит"
                value={plainNumberText(column.limit)}
                onChange={(event) => update(index, { limit: parseColumnLimit(event.target.value) })}
                className="h-8 w-20 shrink-0"
              />
              <UiButton
                variant="ghost"
                size="icon"
                className="size-8"
                title={column.hidden ? 'Показать колонку' : 'Скрыть колонку'}
                aria-label={column.hidden ? 'Показать' : 'Скрыть'}
                onClick={() => update(index, { hidden: !column.hidden })}
              >
                {column.hidden ? <EyeOff /> : <Eye />}
              </UiButton>
              <UiButton
                variant="ghost"
                size="icon"
                className="size-8"
                aria-label="Выше"
                disabled={index === 0}
                onClick={() => setDraft((current) => moveBoardColumn(current, index, -1))}
              >
                <ArrowUp />
              </UiButton>
              <UiButton
                variant="ghost"
                size="icon"
                className="size-8"
                aria-label="Ниже"
                disabled={index === draft.length - 1}
                onClick={() => setDraft((current) => moveBoardColumn(current, index, 1))}
              >
                <ArrowDown />
              </UiButton>
            </div>
          ))}
        </div>
        <UiDialogFooter className="sm:justify-between">
          <UiButton variant="ghost" onClick={() => setDraft(defaultBoardColumns())}>
            <RotateCcw />
            Сбросить
          </UiButton>
          <div className="flex gap-2">
            <UiButton variant="outline" onClick={() => onOpenChange(false)}>
              Отмена
            </UiButton>
            <UiButton onClick={handleSave}>Сохранить</UiButton>
          </div>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
