import { FolderKanban } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { formatMoney } from '../../kit/money';
import { mergeClasses } from '../../kit/merge-classes';
import type { DealBoardRow, DealProjectLink, DealView } from '../../../data/records/deals';
import type { StageType } from '../../../shared/stage-types';
import { IDLE_BADGE_AFTER_DAYS, expectedCloseText, idleDays, isDealOverdue } from './deal-rules';

export type DealCardBadgesProps = {
  deal: DealBoardRow;
  view: DealView;
  stageType: StageType;
  probability: number | null;
  project: DealProjectLink | undefined;
  now: number;
  onOpenProject?: (projectId: string) => void;
};

export function DealCardBadges({ deal, view, stageType, probability, project, now, onOpenProject }: DealCardBadgesProps) {
  const idle = idleDays(deal, now);
  const closeText = view === 'open' ? expectedCloseText(deal.expectedCloseAt) : null;
  const overdue = isDealOverdue(deal, stageType, now);
  return (
    <div className="flex flex-wrap items-center gap-1.5 text-xs">
      <span data-slot="deal-budget" className="font-medium tabular-nums">
        {formatMoney(deal.budget, deal.budgetCurrency)}
      </span>
      {view === 'open' && typeof probability === 'number' && probability > 0 && (
        <UiBadge variant="secondary" data-slot="deal-probability">
          {Math.round(probability * 100)}%
        </UiBadge>
      )}
      {view === 'open' && idle !== null && idle > IDLE_BADGE_AFTER_DAYS && (
        <UiBadge variant="outline" data-slot="deal-idle" title="Давно без движения по стадии" className="border-amber-500 text-amber-600">
          ⏳ {idle} дн
        </UiBadge>
      )}
      {closeText !== null && (
        <UiBadge
          variant="outline"
          data-slot="deal-close-date"
          data-overdue={overdue || undefined}
          title={overdue ? 'Ожидаемая дата закрытия просрочена' : 'Ожидаемая дата закрытия'}
          className={mergeClasses(overdue ? 'border-rose-500 text-rose-600' : 'text-muted-foreground')}
        >
          📅 {closeText}
        </UiBadge>
      )}
      {project && onOpenProject && (
        <button
          type="button"
          data-slot="deal-project"
          title="Открыть связанный проект"
          onClick={() => onOpenProject(project.projectId)}
          className="inline-flex items-center gap-1 rounded-md bg-sky-500/15 px-2 py-0.5 font-semibold text-sky-600"
        >
          <FolderKanban className="size-3" aria-hidden="true" />
          Проект{typeof project.progress === 'number' ? ` · ${project.progress}%` : ''}
        </button>
      )}
    </div>
  );
}
