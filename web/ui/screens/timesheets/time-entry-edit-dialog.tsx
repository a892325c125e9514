import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { FormField } from '../../kit/form-field';
import { FieldError } from '../../kit/field-error';
import { UiInput } from '../../kit/input';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { UiTextarea } from '../../kit/textarea';
import { useEditForm } from '../../kit/use-edit-form';
import { withToast } from '../../kit/with-toast';
import { updateTimeEntry, useTimeEntryEditRow, type TimeEntryEditRow, type TimeEntryFields, type TimeEntryRow } from '../../../data/time-entries';
import { useTaskDatabase } from '../../../data/tasks';
import { editedSeconds, minutesText, readMinutes } from './timesheet-model';

export type TimeEntryEditDialogProps = {
  log: Pick<TimeEntryRow, 'id' | 'taskTitle'>;
  onClose: () => void;
};

type TimeEntryForm = { minutes: string; description: string };

const EMPTY_FORM: TimeEntryForm = { minutes: '', description: '' };

const formFromRow = (row: TimeEntryEditRow): TimeEntryForm => ({ minutes: minutesText(row.durationSeconds), description: row.description ?? '' });

/** The stored values of a form, against the seconds it was filled from; null while the minutes do not read. */
function entryValues(form: TimeEntryForm, storedSeconds: number | null): TimeEntryFields | null {
  const seconds = editedSeconds(storedSeconds, form.minutes);
  if (seconds === null) return null;
  const text = form.description.trim();
  return { durationSeconds: seconds, description: text === '' ? null : text };
}

export function TimeEntryEditDialog({ log, onClose }: TimeEntryEditDialogProps) {
  const db = useTaskDatabase();
  const { entry, isLoading } = useTimeEntryEditRow(log.id);
  const { form, set, filledRow, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: log.id,
    open: true,
    row: entry,
    isLoading,
    fromRow: formFromRow,
    empty: () => EMPTY_FORM,
  });
  const storedSeconds = filledRow?.durationSeconds ?? null;
  const values = entryValues(form, storedSeconds);
  const canSave = values !== null && !saving && !loading && !vanished;
  const readMinutesField = readMinutes(form.minutes, 0);
  const minutesError = readMinutesField.ok ? null : readMinutesField.message;

  const handleSave = () =>
    runSave(async () => {
      if (values === null || !canSave) return;
      const patch = changes((filled: TimeEntryForm) => entryValues(filled, storedSeconds), values);
      const written = await withToast(() => updateTimeEntry(db, log.id, patch, new Date().toISOString()), { success: 'Запись обновлена' });
      if (written !== null) onClose();
    });

  return (
    <UiDialog open onOpenChange={(open) => !open && onClose()}>
      <UiDialogContent data-slot="time-entry-edit-dialog" className="max-w-md" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Изменить запись времени</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : log.taskTitle ? 'text-muted-foreground' : 'sr-only'}>
            {vanished ? 'Запись удалена на другом устройстве: сохранить изменения нельзя.' : (log.taskTitle ?? 'Запись без задачи')}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={2} />
        ) : (
          <div className="grid gap-3">
            <FormField label="Минуты" htmlFor="tl-min">
              <UiInput
                id="tl-min"
                type="number"
                min={0}
                autoFocus
                aria-invalid={minutesError !== null || undefined}
                aria-describedby={minutesError !== null ? 'tl-min-error' : undefined}
                value={form.minutes}
                onChange={(event) => set({ minutes: event.target.value })}
              />
              {minutesError !== null && <FieldError id="tl-min-error">{minutesError}</FieldError>}
            </FormField>
            <FormField label="Описание" htmlFor="tl-desc">
              <UiTextarea id="tl-desc" rows={2} value={form.description} onChange={(event) => set({ description: event.target.value })} />
            </FormField>
          </div>
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={onClose}>
            Отмена
          </UiButton>
          <UiButton disabled={!canSave} onClick={() => void handleSave()}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
