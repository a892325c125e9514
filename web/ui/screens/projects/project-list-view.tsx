import { memo } from 'react';
import { ChevronDown, ChevronRight, Pencil, Trash2 } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import type { UseSelectionResult } from '../../kit/list/use-selection';
import { useProgressiveCount } from '../../kit/list/use-progressive-count';
import type { ProjectListRow } from '../../../data/projects';
import { DealBadge, ProjectStatusLabel, type NavigateFn } from './project-parts';
import { isProjectOverdue } from './project-rules';
import { ProjectTasksPanel } from './project-tasks-panel';

export type ProjectListViewProps = {
  projects: readonly ProjectListRow[];
  selection: UseSelectionResult;
  expandedId: string | null;
  today: string;
  onExpand: (id: string | null) => void;
  onEdit: (id: string) => void;
  onBulkDelete: () => void;
  onNavigate?: NavigateFn;
};

export function ProjectListView(props: ProjectListViewProps) {
  const { projects, selection, expandedId, today } = props;
  const shown = useProgressiveCount(projects.length);
  return (
    <div data-slot="project-list" className="glass-card divide-y divide-border rounded-lg">
      <div data-slot="project-selection-bar" className="flex min-h-11 flex-wrap items-center gap-2 px-3 py-1.5 text-sm">
        <input type="checkbox" aria-label="Выбрать все проекты" checked={selection.allVisible} onChange={selection.toggleAllVisible} />
        {selection.size === 0 ? (
          <span className="text-muted-foreground">Выбрать все</span>
        ) : (
          <>
            <span>Выбрано: {selection.size}</span>
            <UiButton variant="destructive" size="sm" onClick={props.onBulkDelete}>
              <Trash2 />
              Удалить
            </UiButton>
            <UiButton variant="ghost" size="sm" onClick={selection.clear}>
              Снять
            </UiButton>
          </>
        )}
      </div>
      {projects.slice(0, shown).map((project) => (
        <ProjectRow
          key={project.id}
          project={project}
          expanded={project.id === expandedId}
          selected={selection.isSelected(project.id)}
          overdue={isProjectOverdue(project, today)}
          onToggleSelected={selection.toggle}
          onExpand={props.onExpand}
          onEdit={props.onEdit}
          onNavigate={props.onNavigate}
        />
      ))}
    </div>
  );
}

type ProjectRowProps = {
  project: ProjectListRow;
  expanded: boolean;
  selected: boolean;
  overdue: boolean;
  onToggleSelected: (id: string) => void;
  onExpand: (id: string | null) => void;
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
