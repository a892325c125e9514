import { useCallback, useMemo, useState } from 'react';
import { Clock, Download, Plus } from 'lucide-react';
import { exportCsv } from '../../csv/export-csv';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { formatDuration } from '../../kit/durations';
import { EmptyState } from '../../kit/empty-state';
import { UiSkeleton } from '../../kit/skeleton';
import { useMinuteNow } from '../../kit/use-minute-tick';
import { withToast } from '../../kit/with-toast';
import { deleteTimeEntry, useTimeEntries, type TimeEntryRow } from '../../../data/records/time-entries';
import { useTaskDatabase } from '../../../data/records/tasks';
import { TimeEntryDialog } from './time-entry-dialog';
import { TimeEntryEditDialog } from './time-entry-edit-dialog';
import { DayGroupsView, ProjectGroupsView } from './timesheet-groups';
import {
  TIMESHEET_CSV_COLUMNS,
  TIMESHEET_PERIODS,
  entriesInPeriod,
  groupByDay,
  groupByProject,
  timesheetCsvFile,
  timesheetCsvRows,
  totalSeconds,
  type TimesheetGrouping,
  type TimesheetPeriod,
} from './timesheet-model';

const GROUPINGS: readonly { key: TimesheetGrouping; label: string }[] = [
  { key: 'day', label: 'По дням' },
  { key: 'project', label: 'По проектам' },
];

export function TimesheetsScreen() {
  const db = useTaskDatabase();
  const { entries, isLoading } = useTimeEntries();
  const [period, setPeriod] = useState<TimesheetPeriod>('7');
  const [grouping, setGrouping] = useState<TimesheetGrouping>('day');
  const [editing, setEditing] = useState<TimeEntryRow | null>(null);
  const [adding, setAdding] = useState(false);
  const now = useMinuteNow().getTime();
  const passing = useMemo(() => entriesInPeriod(entries, period, now), [entries, period, now]);
  const total = useMemo(() => totalSeconds(passing), [passing]);
  const dayGroups = useMemo(() => (grouping === 'day' ? groupByDay(passing) : []), [passing, grouping]);
  const projectGroups = useMemo(() => (grouping === 'project' ? groupByProject(passing) : []), [passing, grouping]);

  const handleDelete = useCallback((id: string) => void withToast(() => deleteTimeEntry(db, id), { success: 'Запись удалена' }), [db]);

  return (
    <section data-screen="timesheets" aria-label="Табель" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex gap-1">
          {TIMESHEET_PERIODS.map((option) => (
            <UiButton key={option.key} size="sm" variant={period === option.key ? 'default' : 'outline'} aria-pressed={period === option.key} onClick={() => setPeriod(option.key)}>
              {option.label}
            </UiButton>
          ))}
        </div>
        <div className="flex gap-1">
          {GROUPINGS.map((option) => (
            <UiButton key={option.key} size="sm" variant={grouping === option.key ? 'default' : 'outline'} aria-pressed={grouping === option.key} onClick={() => setGrouping(option.key)}>
              {option.label}
            </UiButton>
          ))}
        </div>
        <UiButton size="sm" variant="outline" onClick={() => setAdding(true)}>
          <Plus />
          Запись
        </UiButton>
        {!isLoading && total > 0 && (
          <div className="ml-auto flex items-center gap-2">
            <UiButton
              size="sm"
              variant="outline"
              title="Экспорт в CSV"
              onClick={() => exportCsv(timesheetCsvFile(period), TIMESHEET_CSV_COLUMNS, timesheetCsvRows(passing))}
            >
              <Download />
              CSV
            </UiButton>
            <UiBadge variant="secondary" data-slot="timesheet-total">
              Итого: {formatDuration(total)}
            </UiBadge>
          </div>
        )}
      </div>
      {isLoading ? (
        <div className="grid gap-2">
          <UiSkeleton className="h-10" />
          <UiSkeleton className="h-10" />
          <UiSkeleton className="h-10" />
        </div>
      ) : passing.length === 0 ? (
        <EmptyState icon={Clock} title="Записей времени нет" hint="Списывайте время в карточке задачи — здесь появится сводка." />
      ) : grouping === 'project' ? (
        <ProjectGroupsView groups={projectGroups} />
      ) : (
        <DayGroupsView groups={dayGroups} onEdit={setEditing} onDelete={handleDelete} />
      )}
      {adding && <TimeEntryDialog onClose={() => setAdding(false)} />}
      {editing && <TimeEntryEditDialog key={editing.id} log={editing} onClose={() => setEditing(null)} />}
    </section>
  );
}
