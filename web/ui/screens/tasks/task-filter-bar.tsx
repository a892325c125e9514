import { useMemo } from 'react';
import { CalendarClock, Columns3, LayoutGrid, List, UserCheck } from 'lucide-react';
import { UiButton, UiButtonLabel } from '../../kit/button';
import { namedOptions, type RecordOption } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { SearchInput } from '../../kit/search-input';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import type { ListLayout } from '../../kit/list/device-storage';
import type { ProjectOption } from '../../../data/records/tasks';
import type { BoardColumn } from './board-columns';
import type { TaskFilters } from './task-filters';

export type TaskFilterBarProps = {
  filters: TaskFilters;
  onChange: (change: Partial<TaskFilters>) => void;
  columns: readonly BoardColumn[];
  projects: readonly ProjectOption[];
  layout: ListLayout;
  onLayoutChange: (layout: ListLayout) => void;
  onOpenColumns: () => void;
};

const PROJECT_FILTERS: readonly RecordOption[] = [
  { value: 'ALL', label: 'Все проекты' },
  { value: 'NONE', label: 'Без проекта' },
];

export function TaskFilterBar({ filters, onChange, columns, projects, layout, onLayoutChange, onOpenColumns }: TaskFilterBarProps) {
  const projectOptions = useMemo(() => namedOptions(projects, 'Без названия'), [projects]);
  return (
    <div data-slot="task-filters" className="flex flex-wrap items-center gap-2">
      <SearchInput value={filters.search} onChange={(search) => onChange({ search })} placeholder="Поиск задач…" className="min-w-48 flex-1" />
      <UiSelect value={filters.status} onValueChange={(status) => onChange({ status })}>
        <UiSelectTrigger aria-label="Статус" className="w-44">
          <UiSelectValue />
        </UiSelectTrigger>
        <UiSelectContent>
          <UiSelectItem value="ALL">Все статусы</UiSelectItem>
          {columns.map((column) => (
            <UiSelectItem key={column.code} value={column.code}>
              {column.label}
            </UiSelectItem>
          ))}
        </UiSelectContent>
      </UiSelect>
      {projects.length > 0 && (
        <UiRecordPicker
          aria-label="Проект"
          className="w-44"
          value={filters.project}
          fixedOptions={PROJECT_FILTERS}
          options={projectOptions}
          onValueChange={(project) => onChange({ project })}
        />
      )}
      <UiButton
        variant={filters.mine ? 'default' : 'outline'}
        aria-pressed={filters.mine}
        title="Только назначенные мне"
        onClick={() => onChange({ mine: !filters.mine })}
      >
        <UserCheck />
        <UiButtonLabel>Мои</UiButtonLabel>
      </UiButton>
      <UiButton
        variant={filters.overdue ? 'destructive' : 'outline'}
        aria-pressed={filters.overdue}
        title="Показать только просроченные"
        onClick={() => onChange({ overdue: !filters.overdue })}
      >
        <CalendarClock />
        <UiButtonLabel>Просроченные</UiButtonLabel>
      </UiButton>
      {layout === 'board' && (
        <UiButton variant="outline" title="Настроить колонки доски" onClick={onOpenColumns}>
          <Columns3 />
          <UiButtonLabel>Колонки</UiButtonLabel>
        </UiButton>
      )}
      <div className="flex gap-1">
        <UiButton
          variant={layout === 'list' ? 'default' : 'outline'}
          size="icon"
          title="Список"
          aria-label="Список"
          aria-pressed={layout === 'list'}
          onClick={() => onLayoutChange('list')}
        >
          <List />
        </UiButton>
        <UiButton
          variant={layout === 'board' ? 'default' : 'outline'}
          size="icon"
          title="Доска"
          aria-label="Доска"
          aria-pressed={layout === 'board'}
          onClick={() => onLayoutChange('board')}
        >
          <LayoutGrid />
        </UiButton>
      </div>
    </div>
  );
}
