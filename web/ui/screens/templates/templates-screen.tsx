import { useRef, useState } from 'react';
import { ChevronDown, ChevronRight, ClipboardList, Plus, Send, Trash2 } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { EmptyState } from '../../kit/empty-state';
import { UiInput } from '../../kit/input';
import { canManageRole } from '../../kit/roles';
import { UiSkeleton } from '../../kit/skeleton';
import { useSession } from '../../../data/session/session-store';
import { useTaskDatabase } from '../../../data/records/tasks';
import { useTemplates, type TemplateRow } from '../../../data/records/templates';
import { ApplyTemplateDialog } from './apply-template-dialog';
import { createTemplate, removeTemplate } from './template-actions';
import { TemplateItemsEditor } from './template-items-editor';

export function TemplatesScreen() {
  const db = useTaskDatabase();
  const { user } = useSession();
  const canEdit = canManageRole(user?.role);
  const { templates, isLoading } = useTemplates();
  const [formOpen, setFormOpen] = useState(false);
  const [name, setName] = useState('');
  const creating = useRef(false);
  const [unfolded, setUnfolded] = useState<ReadonlySet<string>>(() => new Set());
  const [applying, setApplying] = useState<TemplateRow | null>(null);
  const [applyOpen, setApplyOpen] = useState(false);
  const [deleteId, setDeleteId] = useState<string | null>(null);

  const handleCreate = async () => {
    if (creating.current || name.trim() === '') return;
    creating.current = true;
    if (await createTemplate(db, name)) {
      setName('');
      setFormOpen(false);
    }
    creating.current = false;
  };

  const toggle = (id: string) =>
    setUnfolded((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <section data-screen="templates" aria-label="Шаблоны задач" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex items-center gap-2">
        <p className="flex-1 text-sm text-muted-foreground">Набор типовых задач, который разворачивается в проект одним действием.</p>
        {canEdit && !formOpen && (
          <UiButton size="sm" onClick={() => setFormOpen(true)}>
            <Plus />
            Шаблон
          </UiButton>
        )}
      </div>
      {canEdit && formOpen && (
        <div data-slot="template-create" className="glass-card flex gap-2 rounded-lg p-3">
          <UiInput
            autoFocus
            value={name}
            placeholder="Название шаблона, напр. «Запуск сайта»"
            aria-label="Название шаблона"
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                event.preventDefault();
                void handleCreate();
              } else if (event.key === 'Escape') {
                // As "Отмена": the form closes, the typed name stays for the next opening.
                event.preventDefault();
                setFormOpen(false);
              }
            }}
          />
          <UiButton onClick={() => void handleCreate()}>Создать</UiButton>
          <UiButton variant="outline" onClick={() => setFormOpen(false)}>
            Отмена
          </UiButton>
        </div>
      )}
      {isLoading ? (
        <div className="grid gap-2">
          <UiSkeleton className="h-12" />
          <UiSkeleton className="h-12" />
        </div>
      ) : templates.length === 0 ? (
        <EmptyState icon={ClipboardList} title="Шаблонов пока нет" hint="Соберите типовой список задач — и разворачивайте его в каждый новый проект." />
      ) : (
        templates.map((template) => {
          const open = unfolded.has(template.id);
          return (
            <div key={template.id} data-slot="template-card" data-template-id={template.id} className="glass-card grid gap-2 rounded-lg p-3">
              <div className="flex items-center gap-2">
                <button type="button" aria-expanded={open} className="flex min-w-0 flex-1 items-center gap-2 text-left text-sm" onClick={() => toggle(template.id)}>
                  {open ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
                  <span data-slot="template-name" className="truncate font-medium">
                    {template.name ?? ''}
                  </span>
                  <UiBadge variant="secondary" data-slot="template-item-count">
                    {template.itemCount}
                  </UiBadge>
                </button>
                <UiButton
                  size="sm"
                  variant="outline"
                  disabled={template.itemCount === 0}
                  title={template.itemCount === 0 ? 'Сначала добавьте пункты' : 'Применить к проекту'}
                  onClick={() => {
                    setApplying(template);
                    setApplyOpen(true);
                  }}
                >
                  <Send />
                  Применить
                </UiButton>
                {canEdit && (
                  <UiButton variant="ghost" size="icon" className="size-8" aria-label="Удалить шаблон" onClick={() => setDeleteId(template.id)}>
                    <Trash2 />
                  </UiButton>
                )}
              </div>
              {open && <TemplateItemsEditor templateId={template.id} canEdit={canEdit} />}
            </div>
          );
        })
      )}
      <ApplyTemplateDialog template={applying} open={applyOpen} onOpenChange={setApplyOpen} />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить шаблон?"
        description="Пункты шаблона удалятся вместе с ним. Уже созданные задачи не тронутся."
        onConfirm={async () => {
          if (deleteId) await removeTemplate(db, deleteId);
        }}
      />
    </section>
  );
}
