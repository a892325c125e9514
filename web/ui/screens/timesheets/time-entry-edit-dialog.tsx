import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { FieldError } from '../../kit/field-error';
import { UiInput } from '../../kit/input';
import { UiTextarea } from '../../kit/textarea';
import { useEditForm, type FieldSources } from '../../kit/use-edit-form';
import { updateTimeEntry, useTimeEntryEditRow, type TimeEntryEditRow, type TimeEntryFields, type TimeEntryRow } from '../../../data/records/time-entries';
import { useTaskDatabase } from '../../../data/records/tasks';
import { editedSeconds, minutesText, readMinutes } from './timesheet-model';

export type TimeEntryEditDialogProps = {
  log: Pick<TimeEntryRow, 'id' | 'taskTitle'>;
  onClose: () => void;
};

type TimeEntryForm = { minutes: string; description: string };

const EMPTY_FORM: TimeEntryForm = { minutes: '', description: '' };

const formFromRow = (row: TimeEntryEditRow): TimeEntryForm => ({ minutes: minutesText(row.durationSeconds), description: row.description ?? '' });

const ENTRY_FORM_SOURCES: FieldSources<TimeEntryForm, TimeEntryFields> = { durationSeconds: ['minutes'], description: ['description'] };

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
  const edit = useEditForm({
    recordId: log.id,
    open: true,
    row: entry,
    isLoading,
    fromRow: formFromRow,
    empty: () => EMPTY_FORM,
  });
  const { form, set, filledRow, changes } = edit;
  const storedSeconds = filledRow?.durationSeconds ?? null;
  const values = entryValues(form, storedSeconds);
  const readMinutesField = readMinutes(form.minutes, 0);
  const minutesError = readMinutesField.ok ? null : readMinutesField.message;

  const handleSave = (): EditSave | null => {
    if (values === null) return null;
    const patch = changes((filled: TimeEntryForm) => entryValues(filled, storedSeconds), values, ENTRY_FORM_SOURCES);
    return { write: () => updateTimeEntry(db, log.id, patch, new Date().toISOString()), success: 'Запись обновлена' };
  };

  return (
    <EditDialog
      open
      onOpenChange={(open) => !open && onClose()}
      slot="time-entry-edit-dialog"
      className="max-w-md"
      title="Изменить запись времени"
      description={log.taskTitle ?? 'Запись без задачи'}
      showDescription={!!log.taskTitle}
      vanishedNotice="Запись удалена на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={2}
      canSave={values !== null}
      onSave={handleSave}
    >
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
    </EditDialog>
  );
}
