import { memo, useMemo } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { formatDuration } from '../../kit/durations';
import { useProgressiveCount } from '../../kit/list/use-progressive-count';
import type { TimeEntryRow } from '../../../data/records/time-entries';
import { timesheetDayHeading, type DayGroup, type ProjectGroup } from './timesheet-model';

export function ProjectGroupsView({ groups }: { groups: readonly ProjectGroup[] }) {
  return (
    <div data-slot="timesheet-projects" className="grid gap-2">
      {groups.map((group) => (
        <div key={group.name} data-slot="timesheet-project" className="glass-card grid gap-2 rounded-lg p-3">
          <div className="flex items-center gap-2 text-sm">
            <span data-slot="timesheet-project-name" className="min-w-0 flex-1 truncate font-medium">
              {group.name}
            </span>
            <span data-slot="timesheet-project-total" className="text-muted-foreground tabular-nums">
              {formatDuration(group.seconds)} · {group.share}%
            </span>
          </div>
          <div className="h-1.5 overflow-hidden rounded-full bg-muted">
            <div className="h-full rounded-full bg-primary" style={{ width: `${group.share}%` }} />
          </div>
        </div>
      ))}
    </div>
  );
}

export type DayGroupsViewProps = {
  groups: readonly DayGroup<TimeEntryRow>[];
  onEdit: (entry: TimeEntryRow) => void;
  onDelete: (id: string) => void;
};

export function DayGroupsView({ groups, onEdit, onDelete }: DayGroupsViewProps) {
  // Long histories draw a screenful of entries first and the rest over the next frames.
  const totalEntries = useMemo(() => groups.reduce((sum, group) => sum + group.entries.length, 0), [groups]);
  const shown = useProgressiveCount(totalEntries, 60, 300);
  const drawn = useMemo(() => groupsWithin(groups, shown), [groups, shown]);
  return (
    <div data-slot="timesheet-days" className="grid gap-4">
      {drawn.map(({ group, entries }) => (
        <section key={group.day} data-slot="timesheet-day" data-day={group.day} className="grid gap-1.5">
          <div className="flex items-center gap-2 px-1 text-sm">
            <h3 data-slot="timesheet-day-title" className="flex-1 font-semibold">
              {timesheetDayHeading(group.day)}
            </h3>
            <span data-slot="timesheet-day-total" className="text-muted-foreground tabular-nums">
              {formatDuration(group.seconds)}
            </span>
          </div>
          <div className="glass-card divide-y divide-border rounded-lg">
            {entries.map((entry) => (
              <EntryRow key={entry.id} entry={entry} onEdit={onEdit} onDelete={onDelete} />
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}

/** The first `limit` entries in group order, with their groups (the last one possibly cut). */
function groupsWithin(groups: readonly DayGroup<TimeEntryRow>[], limit: number) {
  const drawn: { group: DayGroup<TimeEntryRow>; entries: TimeEntryRow[] }[] = [];
  let left = limit;
  for (const group of groups) {
    if (left <= 0) break;
    drawn.push({ group, entries: group.entries.length <= left ? group.entries : group.entries.slice(0, left) });
    left -= group.entries.length;
  }
  return drawn;
}

type EntryRowProps = { entry: TimeEntryRow; onEdit: (entry: TimeEntryRow) => void; onDelete: (id: string) => void };

const EntryRow = memo(function EntryRow({ entry, onEdit, onDelete }: EntryRowProps) {
  const details = [entry.projectName, entry.description].filter((part): part is string => !!part);
  return (
    <div data-slot="timesheet-entry" data-entry-id={entry.id} className="flex items-center gap-2 px-3 py-2 text-sm [contain-intrinsic-size:auto_3rem] [content-visibility:auto]">
      <div className="min-w-0 flex-1">
        <div data-slot="timesheet-entry-task" className="truncate">
          {entry.taskTitle ?? '— без задачи —'}
        </div>
        {details.length > 0 && (
          <div data-slot="timesheet-entry-details" className="truncate text-xs text-muted-foreground">
            {details.join(' · ')}
          </div>
        )}
      </div>
      <span data-slot="timesheet-entry-duration" className="shrink-0 tabular-nums">
        {formatDuration(entry.durationSeconds ?? 0)}
      </span>
      <UiButton variant="ghost" size="icon" className="size-7" aria-label="Изменить запись" onClick={() => onEdit(entry)}>
        <Pencil />
      </UiButton>
      <UiButton variant="ghost" size="icon" className="size-7" aria-label="Удалить запись" onClick={() => onDelete(entry.id)}>
        <Trash2 />
      </UiButton>
    </div>
  );
});
