import { useRef, useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { TASK_PRIORITY_LABELS, taskPriorityLabel } from '../../kit/task-codes';
import { useTaskDatabase } from '../../../data/records/tasks';
import { useTemplateItems } from '../../../data/records/templates';
import { addTemplateItem, removeTemplateItem } from './template-actions';

export type TemplateItemsEditorProps = { templateId: string; canEdit: boolean };

export function TemplateItemsEditor({ templateId, canEdit }: TemplateItemsEditorProps) {
  const db = useTaskDatabase();
  const { items, isLoading } = useTemplateItems(templateId);
  const [title, setTitle] = useState('');
  const [priority, setPriority] = useState('MEDIUM');
  const [hours, setHours] = useState('');
  const busy = useRef(false);

  const handleAdd = async () => {
    if (busy.current || title.trim() === '') return;
    busy.current = true;
    if (await addTemplateItem(db, { templateId, title, priority, hours })) {
      setTitle('');
      setHours('');
    }
    busy.current = false;
  };

  return (
    <div data-slot="template-items" className="grid gap-2 border-t border-border pt-2">
      {!isLoading && items.length === 0 ? (
        <div className="text-sm text-muted-foreground">Пунктов пока нет.</div>
      ) : (
        <ul className="grid gap-1">
          {items.map((item) => (
            <li key={item.id} data-slot="template-item" className="flex items-center gap-2 text-sm">
              <span data-slot="template-item-title" className="min-w-0 flex-1 truncate">
                {item.title ?? ''}
              </span>
              <span data-slot="template-item-meta" className="shrink-0 text-xs text-muted-foreground">
                {taskPriorityLabel(item.priority)}
                {typeof item.estimateHours === 'number' && item.estimateHours > 0 ? ` · ${item.estimateHours} ч` : ''}
              </span>
              {canEdit && (
                <UiButton variant="ghost" size="icon" className="size-6" aria-label="Удалить пункт" onClick={() => void removeTemplateItem(db, item.id)}>
                  <Trash2 className="size-3.5" />
                </UiButton>
              )}
            </li>
          ))}
        </ul>
      )}
      {canEdit && (
        <div data-slot="template-item-add" className="flex gap-2">
          <UiInput
            value={title}
            placeholder="Новый пункт"
            aria-label="Новый пункт"
            className="h-8"
            onChange={(event) => setTitle(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                event.preventDefault();
                void handleAdd();
              }
            }}
          />
          <UiSelect value={priority} onValueChange={setPriority}>
            <UiSelectTrigger aria-label="Приоритет пункта" className="h-8 w-32">
              <UiSelectValue />
            </UiSelectTrigger>
            <UiSelectContent>
              {Object.entries(TASK_PRIORITY_LABELS).map(([code, label]) => (
                <UiSelectItem key={code} value={code}>
                  {label}
                </UiSelectItem>
              ))}
            </UiSelectContent>
          </UiSelect>
          <UiInput
            value={hours}
            inputMode="decimal"
            placeholder="ч"
            aria-label="Часы"
            className="h-8 w-16"
            onChange={(event) => setHours(event.target.value)}
          />
          <UiButton variant="secondary" size="sm" aria-label="Добавить пункт" disabled={title.trim() === ''} onClick={() => void handleAdd()}>
            <Plus />
          </UiButton>
        </div>
      )}
    </div>
  );
}
