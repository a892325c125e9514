import { useMemo, useRef, useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { namedOptions } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { useDatabase } from '../../../data/org-database';
import { useApplyProjects, useTemplateItems, type TemplateRow } from '../../../data/records/templates';
import { applyTemplateToProject } from './template-actions';

export type ApplyTemplateDialogProps = {
  template: Pick<TemplateRow, 'id' | 'name'> | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

// Mounted for the screen's lifetime, so the chosen project stays for the next template.
export function ApplyTemplateDialog({ template, open, onOpenChange }: ApplyTemplateDialogProps) {
  const db = useDatabase();
  const { projects } = useApplyProjects();
  const projectOptions = useMemo(() => namedOptions(projects, 'Без названия'), [projects]);
  const { items } = useTemplateItems(template?.id ?? '');
  const [projectId, setProjectId] = useState('');
  const [applying, setApplying] = useState(false);
  const busy = useRef(false);

  const handleApply = async () => {
    if (!template || projectId === '' || items.length === 0 || busy.current) return;
    busy.current = true;
    setApplying(true);
    const done = await applyTemplateToProject(db, template.id, projectId);
    busy.current = false;
    setApplying(false);
    if (done) onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="apply-template-dialog" className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>Применить шаблон</UiDialogTitle>
          <UiDialogDescription>
            «{template?.name ?? ''}» развернётся в {items.length} задач выбранного проекта.
          </UiDialogDescription>
        </UiDialogHeader>
        <FormField label="Проект">
          <UiRecordPicker aria-label="Проект" placeholder="Выберите проект" value={projectId} options={projectOptions} onValueChange={setProjectId} />
        </FormField>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton disabled={projectId === '' || applying} onClick={() => void handleApply()}>
            Применить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
