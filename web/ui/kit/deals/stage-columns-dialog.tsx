import { useRef, useState } from 'react';
import { Plus } from 'lucide-react';
import {
  deleteStage,
  insertStage,
  moveStage,
  nextStageOrder,
  renameStage,
  setStageColor,
  setStageType,
  usePipelineDatabase,
  useStageEditorRows,
} from '../../../data/records/pipelines';
import { UiButton } from '../button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogHeader, UiDialogTitle } from '../dialog';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { withToast } from '../with-toast';
import { StageRow } from './stage-row';

export type StageColumnsDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The pipeline whose stages are edited; absent: nothing is listed or added. */
  pipeline: { id: string; organizationId: string | null } | null | undefined;
};

const DESCRIPTION =
  'Стадии воронки. Меняйте название, цвет, порядок и тип. Колонку со сделками нельзя удалить — сначала перенесите сделки.';

// Escape in a name being edited puts the stored name back and leaves the dialog open.
function keepOpenWhileRenaming(event: KeyboardEvent): void {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active.dataset.slot === 'stage-name-input' && active.dataset.editing) event.preventDefault();
}

export function StageColumnsDialog({ open, onOpenChange, pipeline }: StageColumnsDialogProps) {
  const db = usePipelineDatabase();
  const { stages } = useStageEditorRows(pipeline?.id ?? null);
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  const handleAdd = async () => {
    const trimmed = name.trim();
    if (trimmed === '' || !pipeline || savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    const done = await withToast(
      () =>
        insertStage(db, {
          id: crypto.randomUUID(),
          name: trimmed,
          order: nextStageOrder(stages),
          pipelineId: pipeline.id,
          organizationId: pipeline.organizationId,
        }),
      { success: 'Колонка добавлена' },
    );
    savingRef.current = false;
    setSaving(false);
    if (done !== null) setName('');
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="stage-columns-dialog" className="max-w-xl" onEscapeKeyDown={keepOpenWhileRenaming}>
        <UiDialogHeader>
          <UiDialogTitle>Колонки доски сделок</UiDialogTitle>
          <UiDialogDescription>{DESCRIPTION}</UiDialogDescription>
        </UiDialogHeader>
        <div className="flex items-end gap-2">
          <FormField label="Новая колонка" htmlFor="stage-name" className="flex-1">
            <UiInput
              id="stage-name"
              value={name}
              placeholder="Например: Согласование"
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                  event.preventDefault();
                  void handleAdd();
                }
              }}
            />
          </FormField>
          <UiButton size="sm" disabled={saving || name.trim() === '' || !pipeline} onClick={() => void handleAdd()}>
            <Plus />
            Добавить
          </UiButton>
        </div>
        <div className="grid gap-2">
          <div className="text-sm font-medium">Колонки ({stages.length})</div>
          {stages.map((stage, index) => (
            <StageRow
              key={stage.id}
              stage={stage}
              first={index === 0}
              last={index === stages.length - 1}
              only={stages.length <= 1}
              onRename={(next) => void withToast(() => renameStage(db, stage.id, next))}
              onColor={(color) => void withToast(() => setStageColor(db, stage.id, color))}
              onType={(type) => void withToast(() => setStageType(db, stage.id, type), { success: 'Тип обновлён' })}
              onMove={(step) => void withToast(() => moveStage(db, stages, index, step))}
              onDelete={() => {
                if (stage.dealCount > 0 || stages.length <= 1) return;
                void withToast(() => deleteStage(db, stage.id), { success: 'Колонка удалена' });
              }}
            />
          ))}
        </div>
      </UiDialogContent>
    </UiDialog>
  );
}
