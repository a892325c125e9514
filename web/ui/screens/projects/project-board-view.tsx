import { memo, useCallback, useMemo, type ReactNode } from 'react';
import { Pencil } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { inputClasses } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { useBoardDrag, type BoardCardDragProps, type BoardColumnDropProps } from '../../kit/list/use-board-drag';
import { useWindowedList } from '../../kit/list/use-windowed-list';
import type { ProjectListRow } from '../../../data/records/projects';
import { PROJECT_STATUSES, effectiveProjectStatus, type ProjectStatus } from '../../../shared/project-statuses';
import { DealBadge, type NavigateFn } from './project-parts';
import { groupProjectsByStatus } from './project-rules';

export type ProjectBoardViewProps = {
  projects: readonly ProjectListRow[];
  /** Every project: a drop looks its card up here, not only among the passing ones. */
  allProjects: readonly ProjectListRow[];
  onStatusChange: (project: ProjectListRow, status: string) => void;
  onEdit: (id: string) => void;
  onNavigate?: NavigateFn;
};

export function ProjectBoardView({ projects, allProjects, onStatusChange, onEdit, onNavigate }: ProjectBoardViewProps) {
  const handleDrop = useCallback(
    (id: string, status: string) => {
      const project = allProjects.find((candidate) => candidate.id === id);
      if (project) onStatusChange(project, status);
    },
    [allProjects, onStatusChange],
  );
  const drag = useBoardDrag<string>({ onDrop: handleDrop });
  const groups = useMemo(() => groupProjectsByStatus(projects), [projects]);
  return (
    <div data-slot="project-board" className="flex gap-3 overflow-x-auto pb-2">
      {PROJECT_STATUSES.map((status) => (
        <ProjectBoardColumn
          key={status.code}
          status={status}
          cards={groups.get(status.code) ?? []}
          dropTarget={drag.dropTarget === status.code}
          dropProps={drag.columnProps(status.code)}
          draggedId={drag.draggedId}
          cardProps={drag.cardProps}
          onStatusChange={onStatusChange}
          onEdit={onEdit}
          onNavigate={onNavigate}
        />
      ))}
    </div>
  );
}

type ProjectBoardColumnProps = {
  status: ProjectStatus;
  cards: readonly ProjectListRow[];
  dropTarget: boolean;
  dropProps: BoardColumnDropProps;
  draggedId: string | null;
  cardProps: (id: string) => BoardCardDragProps;
  onStatusChange: (project: ProjectListRow, status: string) => void;
  onEdit: (id: string) => void;
  onNavigate?: NavigateFn;
};

const projectKey = (project: ProjectListRow) => project.id;
const CARD_ESTIMATE_PX = 110;

const ProjectBoardColumn = memo(function ProjectBoardColumn(props: ProjectBoardColumnProps) {
  const { status, cards, dropTarget, draggedId } = props;
  const pinned = useMemo(() => [draggedId], [draggedId]);
  const { listRef, parts } = useWindowedList(cards, { keyOf: projectKey, keyAttribute: 'data-project-id', estimate: CARD_ESTIMATE_PX, pinned });
  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(<div key={`gap-${part.start}`} aria-hidden="true" style={{ height: part.height }} />);
      continue;
    }
    for (const project of cards.slice(part.start, part.end)) {
      drawn.push(
        <ProjectBoardCard
          key={project.id}
          project={project}
          dragged={draggedId === project.id}
          cardProps={props.cardProps}
          onStatusChange={props.onStatusChange}
          onEdit={props.onEdit}
          onNavigate={props.onNavigate}
        />,
      );
    }
  }
  return (
    <div
      data-slot="project-board-column"
      data-code={status.code}
      data-drop-target={dropTarget || undefined}
      className={mergeClasses(
        'flex w-64 shrink-0 flex-col gap-2 rounded-lg bg-muted/40 p-2 outline outline-1 outline-transparent',
        dropTarget && 'bg-primary/5 outline-primary',
      )}
      {...props.dropProps}
    >
      <div className="flex items-center gap-2 px-1 text-sm">
        <span className="size-2 rounded-full" style={{ backgroundColor: status.color }} aria-hidden="true" />
        <span className="font-bold">{status.label}</span>
        <span data-slot="project-column-count" className="ml-auto text-xs text-muted-foreground tabular-nums">
          {cards.length}
        </span>
      </div>
      <div ref={listRef} className="flex flex-col gap-2 empty:hidden">
        {drawn}
      </div>
    </div>
  );
});

type ProjectBoardCardProps = {
  project: ProjectListRow;
  dragged: boolean;
  cardProps: (id: string) => BoardCardDragProps;
  onStatusChange: (project: ProjectListRow, status: string) => void;
  onEdit: (id: string) => void;
  onNavigate?: NavigateFn;
};

const ProjectBoardCard = memo(function ProjectBoardCard({ project, dragged, cardProps, onStatusChange, onEdit, onNavigate }: ProjectBoardCardProps) {
  const progress = typeof project.progress === 'number' && project.progress > 0 ? project.progress : null;
  return (
    <div
      data-slot="project-card"
      data-project-id={project.id}
      className={mergeClasses('glass-card grid cursor-grab grid-cols-[minmax(0,1fr)] gap-1.5 rounded-md p-2 text-sm select-none', dragged && 'opacity-50')}
      {...cardProps(project.id)}
    >
      <div className="flex items-start gap-1">
        <span data-slot="project-card-name" className="min-w-0 flex-1 font-semibold break-words">
          {project.name ?? ''}
        </span>
        <UiButton variant="ghost" size="icon" className="size-6" aria-label="Редактировать" onClick={() => onEdit(project.id)}>
          <Pencil className="size-3.5" />
        </UiButton>
      </div>
      <div className="flex flex-wrap items-center gap-1.5">
        <UiBadge variant="outline">{project.tasks} задач</UiBadge>
        {progress !== null && <span className="text-xs text-muted-foreground">{progress}%</span>}
        <DealBadge project={project} onNavigate={onNavigate} />
      </div>
      {project.companyName && <div className="truncate text-xs text-muted-foreground">{project.companyName}</div>}
      <select
        aria-label="Статус проекта"
        value={effectiveProjectStatus(project.status)}
        onChange={(event) => onStatusChange(project, event.target.value)}
        className={mergeClasses(inputClasses, 'h-7 cursor-pointer py-0 text-xs')}
      >
        {PROJECT_STATUSES.map((status) => (
          <option key={status.code} value={status.code}>
            → {status.label}
          </option>
        ))}
      </select>
    </div>
  );
});
