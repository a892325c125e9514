import { useMemo, useRef, useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { FieldError } from '../../kit/field-error';
import { FormValidityScope, useFormValidity } from '../../kit/form-validity';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { UiRecordPicker } from '../../kit/record-picker';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { UiTextarea } from '../../kit/textarea';
import { localDateText } from '../../kit/dates';
import { withToast } from '../../kit/with-toast';
import { getUser } from '../../../data/session/session-store';
import { insertManualTimeEntry, useEntryTaskOptions } from '../../../data/records/time-entries';
import { useTaskDatabase } from '../../../data/records/tasks';
import { manualEntryStart, readMinutes } from './timesheet-model';

export type TimeEntryDialogProps = { onClose: () => void };

export const TIME_ENTRY_TASK_GONE_MESSAGE = 'Задача удалена — запись времени не добавлена';

export function TimeEntryDialog({ onClose }: TimeEntryDialogProps) {
  const db = useTaskDatabase();
  const { tasks, isLoading: tasksLoading } = useEntryTaskOptions();
  const taskOptions = useMemo(() => tasks.map((task) => ({ value: task.id, label: task.title ?? 'Без названия' })), [tasks]);
  const [taskId, setTaskId] = useState('');
  const [minutes, setMinutes] = useState('');
  // The date starts at today's local date, also west of UTC in the evening.
  const [date, setDate] = useState(() => localDateText(new Date()));
  const [description, setDescription] = useState('');
  const busy = useRef(false);
  const { validity, invalid, refuseInvalid } = useFormValidity();

  const read = readMinutes(minutes, 1);
  const minutesError = read.ok ? null : read.message;
  const start = manualEntryStart(date);
  // A date text that does not read leaves the button to the save, which refuses it with the field's message.
  const canAdd = taskId !== '' && read.ok && (start !== null || invalid);

  const handleAdd = async () => {
    if (!canAdd || busy.current || refuseInvalid()) return;
    if (!read.ok || start === null) return;
    const user = getUser();
    if (!user?.id) return;
    busy.current = true;
    const now = new Date().toISOString();
    const text = description.trim();
    await withToast(
      () =>
        insertManualTimeEntry(db, {
          id: crypto.randomUUID(),
          taskId,
          userId: String(user.id),
          durationSeconds: read.minutes * 60,
          startedAt: start,
          description: text === '' ? null : text,
          now,
        }),
      { success: 'Запись добавлена', vanished: TIME_ENTRY_TASK_GONE_MESSAGE },
    );
    busy.current = false;
    onClose();
  };

  return (
    <UiDialog open onOpenChange={(open) => !open && onClose()}>
      <UiDialogContent data-slot="time-entry-dialog" className="max-w-md" onKeyDown={(event) => submitOnCtrlEnter(handleAdd, !canAdd)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Новая запись времени</UiDialogTitle>
          <UiDialogDescription className="sr-only">Время, списанное на задачу</UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <FormValidityScope validity={validity}>
            <FormField label="Задача">
              <UiRecordPicker
                aria-label="Задача"
                placeholder="Выберите задачу"
                loading={tasksLoading}
                value={taskId}
                options={taskOptions}
                onValueChange={setTaskId}
              />
            </FormField>
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Минуты" htmlFor="al-min">
                <UiInput
                  id="al-min"
                  type="number"
                  min={0}
                  autoFocus
                  aria-invalid={minutesError !== null || undefined}
                  aria-describedby={minutesError !== null ? 'al-min-error' : undefined}
                  value={minutes}
                  onChange={(event) => setMinutes(event.target.value)}
                />
                {minutesError !== null && <FieldError id="al-min-error">{minutesError}</FieldError>}
              </FormField>
              <FormField label="Дата" htmlFor="al-date">
                <UiDateField id="al-date" value={date} onChange={setDate} />
              </FormField>
            </div>
            <FormField label="Описание" htmlFor="al-desc">
              <UiTextarea id="al-desc" rows={2} value={description} onChange={(event) => setDescription(event.target.value)} />
            </FormField>
          </FormValidityScope>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={onClose}>
            Отмена
          </UiButton>
          <UiButton disabled={!canAdd} onClick={() => void handleAdd()}>
            Добавить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
