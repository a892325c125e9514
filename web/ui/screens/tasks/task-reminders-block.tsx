import { useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { withToast } from '../../kit/with-toast';
import {
  deleteTaskReminder,
  insertTaskReminder,
  setTaskReminderRepeat,
  useTaskCardRow,
  useTaskDatabase,
  useTaskReminders,
} from '../../../data/records/tasks';
import { CardHeading } from './card-add-row';
import {
  REMINDER_PRESETS,
  datetimeLocalToIso,
  formatReminderTime,
  presetReminderIds,
  presetRemindAt,
  reminderLeadLabel,
  repeatOptions,
  repeatSelectValue,
  repeatStoredValue,
  type ReminderPreset,
} from './task-reminders-model';

export type TaskRemindersBlockProps = { taskId: string };

export function TaskRemindersBlock({ taskId }: TaskRemindersBlockProps) {
  const db = useTaskDatabase();
  const { task } = useTaskCardRow(taskId);
  const { reminders } = useTaskReminders(taskId);
  const [chosen, setChosen] = useState('');
  const active = presetReminderIds(reminders);
  // A deadline that does not parse counts as none.
  const hasDeadline = presetRemindAt(task?.dueDate, 0) !== null;

  const handlePreset = async (preset: ReminderPreset) => {
    const activeId = active.get(preset.minutes);
    if (activeId) {
      await withToast(() => deleteTaskReminder(db, activeId));
      return;
    }
    const remindAt = presetRemindAt(task?.dueDate, preset.minutes);
    if (!remindAt) return;
    const now = new Date().toISOString();
    await withToast(() => insertTaskReminder(db, { id: crypto.randomUUID(), taskId, leadMinutes: preset.minutes, remindAt, now }));
  };

  const handleAdd = async () => {
    const remindAt = datetimeLocalToIso(chosen);
    if (!remindAt) return;
    const now = new Date().toISOString();
    const done = await withToast(() => insertTaskReminder(db, { id: crypto.randomUUID(), taskId, leadMinutes: null, remindAt, now }));
    if (done !== null) setChosen('');
  };

  return (
    <section data-slot="task-reminders">
      <CardHeading>Напоминания</CardHeading>
      <div className="flex flex-wrap gap-1.5">
        {REMINDER_PRESETS.map((preset) => (
          <button
            key={preset.minutes}
            type="button"
            disabled={!hasDeadline}
            aria-pressed={active.has(preset.minutes)}
            onClick={() => void handlePreset(preset)}
            className={mergeClasses(
              'rounded-md border px-2 py-0.5 text-xs transition-colors',
              active.has(preset.minutes) ? 'border-primary bg-primary text-primary-foreground' : 'hover:bg-accent',
              !hasDeadline && 'cursor-not-allowed opacity-40',
            )}
          >
            {preset.label}
          </button>
        ))}
      </div>
      {!hasDeadline && (
        <div className="mt-1 text-xs text-muted-foreground">Укажите дедлайн, чтобы включить напоминания «за N до срока».</div>
      )}
      <div className="mt-2 grid gap-1">
        {reminders.map((reminder) => (
          <div key={reminder.id} data-slot="task-reminder" className="flex items-center gap-2 text-sm">
            <span className="w-24 shrink-0">
              {reminder.leadMinutes !== null ? reminderLeadLabel(reminder.leadMinutes) : formatReminderTime(reminder.remindAt)}
            </span>
            <UiSelect
              value={repeatSelectValue(reminder.repeatEvery)}
              onValueChange={(value) => void withToast(() => setTaskReminderRepeat(db, reminder.id, repeatStoredValue(value)))}
            >
              <UiSelectTrigger aria-label="Повтор" className="h-7 w-40 text-xs">
                <UiSelectValue />
              </UiSelectTrigger>
              <UiSelectContent>
                {repeatOptions(reminder.repeatEvery).map((repeat) => (
                  <UiSelectItem key={repeat.value} value={repeat.value}>
                    {repeat.label}
                  </UiSelectItem>
                ))}
              </UiSelectContent>
            </UiSelect>
            <button
              type="button"
              aria-label="Удалить напоминание"
              className="text-muted-foreground hover:text-destructive"
              onClick={() => void withToast(() => deleteTaskReminder(db, reminder.id))}
            >
              ✕
            </button>
          </div>
        ))}
      </div>
      <div className="mt-2 flex gap-2">
        <UiInput
          type="datetime-local"
          aria-label="Время напоминания"
          className="h-8 w-56"
          value={chosen}
          onChange={(event) => setChosen(event.target.value)}
        />
        <UiButton variant="secondary" size="sm" aria-label="Добавить напоминание" disabled={chosen === ''} onClick={() => void handleAdd()}>
          +
        </UiButton>
      </div>
    </section>
  );
}
