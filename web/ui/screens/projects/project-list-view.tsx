import { memo } from 'react';
import { ChevronDown, ChevronRight, Pencil } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { CardList, type CardListProps } from '../../kit/list/card-list';
import type { ListRowState } from '../../kit/list/row-state';
import type { ProjectListRow } from '../../../data/records/projects';
import { DealBadge, ProjectStatusLabel, type NavigateFn } from './project-parts';
import { isProjectOverdue } from './project-rules';
import { ProjectTasksPanel } from './project-tasks-panel';

export type ProjectListViewProps = Pick<CardListProps<ProjectListRow>, 'selection' | 'expandedId' | 'onExpand' | 'onBulkDelete'> & {
  projects: readonly ProjectListRow[];
  today: string;
  onEdit: (id: string) => void;
  onNavigate?: NavigateFn;
};

export function ProjectListView({ projects, today, onEdit, onNavigate, ...list }: ProjectListViewProps) {
  const renderRow = (project: ProjectListRow, state: ListRowState) => (
    <ProjectRow key={project.id} project={project} {...state} overdue={isProjectOverdue(project, today)} onEdit={onEdit} onNavigate={onNavigate} />
  );
  return <CardList data-slot="project-list" selectionSlot="project-selection-bar" selectAllLabel="Выбрать все проекты" rows={projects} {...list} renderRow={renderRow} />;
}

type ProjectRowProps = ListRowState & {
  project: ProjectListRow;
  overdue: boolean;
  onEdit: (id: string) => void;
  onNavigate?: NavigateFn;
};

const ProjectRow = memo(function ProjectRow({ project, expanded, selected, overdue, onToggleSelected, onExpand, onEdit, onNavigate }: ProjectRowProps) {
  const name = project.name ?? '';
  return (
    <div data-slot="project-row" data-project-id={project.id}>
      <div className="flex items-center gap-2 px-3 py-2">
        <input type="checkbox" aria-label={`Выбрать проект «${name}»`} checked={selected} onChange={() => onToggleSelected(project.id)} />
        <button
          type="button"
          data-slot="project-name"
          aria-expanded={expanded}
          className="flex min-w-0 flex-1 items-center gap-1 text-left text-sm"
          onClick={() => onExpand(expanded ? null : project.id)}
        >
          {expanded ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
          <span className="truncate">{name}</span>
        </button>
        {overdue && (
          <span data-slot="project-overdue" title="Просрочен дедлайн проекта" className="shrink-0 text-xs text-rose-600 dark:text-rose-400">
            ⚠ просрочен
          </span>
        )}
        <DealBadge project={project} onNavigate={onNavigate} className="hidden sm:inline-flex" />
        <ProjectStatusLabel status={project.status} className="hidden sm:inline-flex" />
        {project.companyName && (
          <span data-slot="project-company" className="hidden max-w-[120px] truncate text-xs text-muted-foreground md:inline">
            {project.companyName}
          </span>
        )}
        <UiBadge variant="secondary" data-slot="project-task-count">
          {project.tasks} задач
        </UiBadge>
        <UiButton variant="ghost" size="icon" className="size-7" aria-label="Редактировать" onClick={() => onEdit(project.id)}>
          <Pencil />
        </UiButton>
      </div>
      {expanded && <ProjectTasksPanel projectId={project.id} />}
    </div>
  );
});
