import { useRef, useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { UiTextarea } from '../../kit/textarea';
import { withToast } from '../../kit/with-toast';
import { updateTimeEntry, type TimeEntryRow } from '../../../data/time-entries';
import { useTaskDatabase } from '../../../data/tasks';
import { editedSeconds, minutesText } from './timesheet-model';

export type TimeEntryEditDialogProps = {
  log: Pick<TimeEntryRow, 'id' | 'durationSeconds' | 'description' | 'taskTitle'>;
  onClose: () => void;
};

export function TimeEntryEditDialog({ log, onClose }: TimeEntryEditDialogProps) {
  const db = useTaskDatabase();
  const [minutes, setMinutes] = useState(() => minutesText(log.durationSeconds));
  const [description, setDescription] = useState(log.description ?? '');
  const busy = useRef(false);
  const seconds = editedSeconds(log.durationSeconds, minutes);
  const valid = seconds !== null;

  const handleSave = async () => {
    if (seconds === null || busy.current) return;
    busy.current = true;
    const text = description.trim();
    await withToast(
      () => updateTimeEntry(db, log.id, { durationSeconds: seconds, description: text === '' ? null : text, now: new Date().toISOString() }),
      { success: 'Запись обновлена' },
    );
    busy.current = false;
    onClose();
  };

  return (
    <UiDialog open onOpenChange={(open) => !open && onClose()}>
      <UiDialogContent data-slot="time-entry-edit-dialog" className="max-w-md" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !valid)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Изменить запись времени</UiDialogTitle>
          <UiDialogDescription className={log.taskTitle ? 'text-muted-foreground' : 'sr-only'}>
            {log.taskTitle ?? 'Запись без задачи'}
          </UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <FormField label="Минуты" htmlFor="tl-min">
            <UiInput id="tl-min" type="number" min={0} autoFocus value={minutes} onChange={(event) => setMinutes(event.target.value)} />
          </FormField>
          <FormField label="Описание" htmlFor="tl-desc">
            <UiTextarea id="tl-desc" rows={2} value={description} onChange={(event) => setDescription(event.target.value)} />
          </FormField>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={onClose}>
            Отмена
          </UiButton>
          <UiButton disabled={!valid} onClick={() => void handleSave()}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
