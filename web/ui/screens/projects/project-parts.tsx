import { CircleDot, Handshake } from 'lucide-react';
import { mergeClasses } from '../../kit/merge-classes';
import { projectStatusEntry } from '../../../shared/project-statuses';
import type { ProjectListRow } from '../../../data/records/projects';

export type NavigateFn = (tab: string, id?: string | null) => void;

export type DealBadgeProps = { project: Pick<ProjectListRow, 'dealId' | 'dealTitle'>; onNavigate?: NavigateFn; className?: string };

/** "Из сделки": opens the deal the project was made from. */
export function DealBadge({ project, onNavigate, className }: DealBadgeProps) {
  if (!project.dealId || !onNavigate) return null;
  const dealId = project.dealId;
  return (
    <button
      type="button"
      data-slot="project-deal-badge"
      title={project.dealTitle ? `Из сделки: ${project.dealTitle}` : 'Открыть сделку'}
      onClick={() => onNavigate('deals', dealId)}
      className={mergeClasses(
        'inline-flex shrink-0 items-center gap-1 rounded-md border border-violet-500/50 px-2 py-0.5 text-xs font-semibold text-violet-600 hover:bg-violet-500/10 dark:text-violet-400',
        className,
      )}
    >
      <Handshake className="size-3" aria-hidden="true" />
      Из сделки
    </button>
  );
}

export function ProjectStatusLabel({ status, className }: { status: string | null; className?: string }) {
  const entry = projectStatusEntry(status);
  return (
    <span data-slot="project-status" className={mergeClasses('inline-flex shrink-0 items-center gap-1 text-xs', entry.textClass, className)}>
      <CircleDot className="size-3" aria-hidden="true" />
      {entry.label}
    </span>
  );
}
