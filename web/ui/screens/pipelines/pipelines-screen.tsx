import { useRef, useState } from 'react';
import { GitBranch, Plus } from 'lucide-react';
import { StageColumnsDialog } from '../../kit/deals/stage-columns-dialog';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { EmptyState } from '../../kit/empty-state';
import { UiInput } from '../../kit/input';
import { canManageRole } from '../../kit/roles';
import { UiSkeleton } from '../../kit/skeleton';
import { usePipelineDatabase, usePipelinesList, type PipelineListRow } from '../../../data/records/pipelines';
import { useSession } from '../../../data/session/session-store';
import { addPipeline, chooseDefaultPipeline, deleteOnePipeline, renameOnePipeline } from './pipeline-actions';
import { PipelineRow } from './pipeline-row';

export function PipelinesScreen() {
  const db = usePipelineDatabase();
  const { pipelines, isLoading } = usePipelinesList();
  const { user } = useSession();
  const canManage = canManageRole(typeof user?.role === 'string' ? user.role : null);
  const [creating, setCreating] = useState(false);
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const [stagesFor, setStagesFor] = useState<PipelineListRow | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PipelineListRow | null>(null);

  const handleCreate = async () => {
    if (savingRef.current || name.trim() === '') return;
    savingRef.current = true;
    setSaving(true);
    if (await addPipeline(db, name, pipelines)) {
      setName('');
      setCreating(false);
    }
    savingRef.current = false;
    setSaving(false);
  };

  return (
    <section data-screen="pipelines" aria-label="Воронки" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex items-center gap-2">
        <p className="flex-1 text-sm text-muted-foreground">
          Сделка живёт в одной воронке; стадии задают колонки доски и вес прогноза.
        </p>
        {canManage && !creating && (
          <UiButton size="sm" onClick={() => setCreating(true)}>
            <Plus />
            Воронка
          </UiButton>
        )}
      </div>
      {canManage && creating && (
        <div data-slot="pipeline-create" className="flex gap-2">
          <UiInput
            autoFocus
            value={name}
            placeholder="Название воронки"
            aria-label="Название воронки"
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                event.preventDefault();
                void handleCreate();
              } else if (event.key === 'Escape') {
                // As "Отмена": the row closes, the typed name stays for the next opening.
                event.preventDefault();
                setCreating(false);
              }
            }}
          />
          <UiButton disabled={saving || name.trim() === ''} onClick={() => void handleCreate()}>
            Создать
          </UiButton>
          <UiButton variant="ghost" onClick={() => setCreating(false)}>
            Отмена
          </UiButton>
        </div>
      )}
      {isLoading ? (
        <div className="grid gap-2">
          <UiSkeleton className="h-14" />
          <UiSkeleton className="h-14" />
        </div>
      ) : pipelines.length === 0 ? (
        <EmptyState icon={GitBranch} title="Воронок пока нет" hint="Создайте воронку и опишите её стадии." />
      ) : (
        <div data-slot="pipeline-list" className="grid gap-2">
          {pipelines.map((pipeline) => (
            <PipelineRow
              key={pipeline.id}
              pipeline={pipeline}
              listedCount={pipelines.length}
              canManage={canManage}
              onStages={() => setStagesFor(pipeline)}
              onMakeDefault={() => void chooseDefaultPipeline(db, pipeline.id)}
              onRename={(next) => renameOnePipeline(db, pipeline.id, next)}
              onDelete={() => setPendingDelete(pipeline)}
            />
          ))}
        </div>
      )}
      <StageColumnsDialog
        open={stagesFor !== null}
        onOpenChange={(open) => !open && setStagesFor(null)}
        pipeline={stagesFor && { id: stagesFor.id, organizationId: stagesFor.organizationId }}
      />
      <ConfirmDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => !open && setPendingDelete(null)}
        title="Удалить воронку?"
        description="Вместе с ней удалятся её стадии. Действие необратимо."
        onConfirm={() => pendingDelete && deleteOnePipeline(db, pendingDelete, pipelines.length)}
      />
    </section>
  );
}
