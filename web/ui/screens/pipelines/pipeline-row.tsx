import { useRef, useState } from 'react';
import { GitBranch, Layers, Pencil, Star, Trash2 } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import type { PipelineListRow } from '../../../data/records/pipelines';
import { pipelineDeleteBlock } from './pipeline-actions';

export type PipelineRowProps = {
  pipeline: PipelineListRow;
  listedCount: number;
  canManage: boolean;
  onStages: () => void;
  onMakeDefault: () => void;
  onRename: (name: string) => Promise<void>;
  onDelete: () => void;
};

export function PipelineRow({ pipeline, listedCount, canManage, onStages, onMakeDefault, onRename, onDelete }: PipelineRowProps) {
  const [editing, setEditing] = useState<string | null>(null);
  // Enter saves and closes the field, whose blur must not save a second time.
  const savingRef = useRef(false);
  const isDefault = pipeline.isDefault === 1;
  const deleteBlock = pipelineDeleteBlock(pipeline, listedCount);

  const handleSave = async () => {
    if (editing === null) return;
    const trimmed = editing.trim();
    if (trimmed === '' || savingRef.current) return;
    savingRef.current = true;
    await onRename(trimmed);
    savingRef.current = false;
    setEditing(null);
  };

  return (
    <div data-slot="pipeline-row" data-pipeline-id={pipeline.id} className="flex items-center gap-3 rounded-lg border p-3">
      <GitBranch className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          {editing !== null ? (
            <UiInput
              autoFocus
              value={editing}
              aria-label="Название воронки"
              className="h-8"
              onChange={(event) => setEditing(event.target.value)}
              onBlur={() => void handleSave()}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                  event.preventDefault();
                  void handleSave();
                } else if (event.key === 'Escape') {
                  event.preventDefault();
                  setEditing(null);
                }
              }}
            />
          ) : (
            <span data-slot="pipeline-name" className="truncate font-medium">
              {pipeline.name ?? ''}
            </span>
          )}
          {isDefault && <UiBadge variant="outline">по умолчанию</UiBadge>}
        </div>
        <div data-slot="pipeline-counts" className="text-xs text-muted-foreground">
          {pipeline.stageCount} стадий · {pipeline.dealCount} сделок
        </div>
      </div>
      <UiButton variant="ghost" size="sm" onClick={onStages}>
        <Layers />
        Стадии
      </UiButton>
      {canManage && (
        <>
          <UiButton
            variant="ghost"
            size="icon"
            aria-label="Сделать воронкой по умолчанию"
            disabled={isDefault}
            className={mergeClasses(isDefault && 'text-amber-500')}
            onClick={onMakeDefault}
          >
            <Star className={mergeClasses(isDefault && 'fill-current')} />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Переименовать" onClick={() => setEditing(pipeline.name ?? '')}>
            <Pencil />
          </UiButton>
          <UiButton
            variant="ghost"
            size="icon"
            aria-label="Удалить"
            title={deleteBlock ?? 'Удалить'}
            disabled={deleteBlock !== null}
            onClick={onDelete}
          >
            <Trash2 />
          </UiButton>
        </>
      )}
    </div>
  );
}
