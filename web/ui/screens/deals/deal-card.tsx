import { memo } from 'react';
import { ChevronDown, ChevronRight, Contact, Copy, FolderPlus, Pencil, Trash2 } from 'lucide-react';
import { DealDetailPanel } from '../../kit/deals/deal-detail-panel';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { samePropsWithRowAt } from '../../kit/list/row-equality';
import type { BoardCardDragProps } from '../../kit/list/use-board-drag';
import type { DealBoardRow, DealProjectLink, DealStageRow, DealView } from '../../../data/records/deals';
import type { StageType } from '../../../shared/stage-types';
import { DealCardActions, type QuickMoves } from './deal-card-actions';
import { DealCardBadges } from './deal-card-badges';

/** Stable callbacks of every card, made once by the screen. */
export type DealCardHandlers = {
  cardProps: (id: string) => BoardCardDragProps;
  onToggleSelect: (id: string) => void;
  onToggleExpand: (id: string) => void;
  onStageChange: (deal: DealBoardRow, stageId: string) => void;
  onQuickMove: (deal: DealBoardRow, type: StageType) => void;
  onCreateProject: (deal: DealBoardRow) => void;
  onDuplicate: (id: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
  onNavigate?: (tab: string, id?: string | null) => void;
};

export type DealCardProps = {
  deal: DealBoardRow;
  view: DealView;
  columnType: StageType;
  probability: number | null;
  stages: readonly DealStageRow[];
  quickMoves: QuickMoves;
  project: DealProjectLink | undefined;
  now: number;
  selected: boolean;
  expanded: boolean;
  dragged: boolean;
  handlers: DealCardHandlers;
};

// Each result of the deals query brings new row objects: a card redraws only when its deal's fields change.
const sameCardProps = samePropsWithRowAt('deal');

const linkClasses = 'truncate text-left text-xs text-primary underline-offset-2 hover:underline';

export const DealCard = memo(function DealCard(props: DealCardProps) {
  const { deal, view, columnType, stages, project, selected, expanded, dragged, handlers } = props;
  const { onNavigate } = handlers;
  const drag = expanded ? {} : handlers.cardProps(deal.id);
  const contactName = (deal.contactName ?? '').trim();
  return (
    <div
      data-slot="deal-card"
      data-deal-id={deal.id}
      data-expanded={expanded || undefined}
      // Never a text selection from a card: a press-and-move on an expanded card (which does not drag)
      // would otherwise select text across the board. The detail panel's own texts stay selectable.
      className={mergeClasses('glass-card grid grid-cols-[minmax(0,1fr)] gap-1.5 rounded-md p-2 text-sm select-none', !expanded && 'cursor-grab', dragged && 'opacity-50')}
      {...drag}
    >
      {/* A title too long for the row beside the icons takes the whole row and the icons move under
          it, so its words break only when one is wider than the card. */}
      <div className="flex flex-wrap items-start gap-1">
        <input
          type="checkbox"
          aria-label="Выбрать сделку"
          checked={selected}
          onChange={() => handlers.onToggleSelect(deal.id)}
          className="mt-1 size-4 shrink-0 cursor-pointer"
        />
        <button
          type="button"
          data-slot="deal-title"
          aria-expanded={expanded}
          onClick={() => handlers.onToggleExpand(deal.id)}
          className="flex max-w-[calc(100%-1.25rem)] min-w-0 flex-auto items-start gap-1 text-left font-bold break-words"
        >
          {expanded ? <ChevronDown className="mt-0.5 size-4 shrink-0" /> : <ChevronRight className="mt-0.5 size-4 shrink-0" />}
          <span data-slot="deal-title-text" className="min-w-0">{deal.title ?? ''}</span>
        </button>
        <div className="ml-auto flex shrink-0 items-center gap-1">
          {expanded && !project && (
            <UiButton
              variant="ghost"
              size="icon"
              className="size-7"
              title="Создать проект из сделки"
              aria-label="Создать проект из сделки"
              onClick={() => handlers.onCreateProject(deal)}
            >
              <FolderPlus />
            </UiButton>
          )}
          <UiButton
            variant="ghost"
            size="icon"
            className="size-7"
            aria-label="Дублировать"
            title="Дублировать (со всеми полями)"
            onClick={() => handlers.onDuplicate(deal.id)}
          >
            <Copy />
          </UiButton>
          <UiButton variant="ghost" size="icon" className="size-7" aria-label="Редактировать" onClick={() => handlers.onEdit(deal.id)}>
            <Pencil />
          </UiButton>
          <UiButton variant="ghost" size="icon" className="size-7" aria-label="Удалить" onClick={() => handlers.onDelete(deal.id)}>
            <Trash2 />
          </UiButton>
        </div>
      </div>
      <DealCardBadges
        deal={deal}
        view={view}
        stageType={columnType}
        probability={props.probability}
        project={project}
        now={props.now}
        onOpenProject={onNavigate && ((projectId) => onNavigate('projects', projectId))}
      />
      {deal.companyName &&
        (onNavigate && deal.companyId ? (
          <button type="button" title="Открыть компанию" className={linkClasses} onClick={() => onNavigate('companies', deal.companyId)}>
            {deal.companyName}
          </button>
        ) : (
          <div className="truncate text-xs">{deal.companyName}</div>
        ))}
      {contactName !== '' && (
        <div className="flex min-w-0 items-center gap-1 text-xs">
          <Contact className="size-3 shrink-0 text-muted-foreground" aria-hidden="true" />
          {onNavigate && deal.contactId ? (
            <button type="button" title="Открыть контакт" className={linkClasses} onClick={() => onNavigate('contacts', deal.contactId)}>
              {contactName}
            </button>
          ) : (
            <span className="truncate">{contactName}</span>
          )}
        </div>
      )}
      {deal.ownerName && <div className="truncate text-xs text-muted-foreground/70">{deal.ownerName}</div>}
      <DealCardActions
        deal={deal}
        view={view}
        stageType={columnType}
        stages={stages}
        quickMoves={props.quickMoves}
        onStageChange={handlers.onStageChange}
        onQuickMove={handlers.onQuickMove}
      />
      {expanded && (
        <div className="select-text">
          <DealDetailPanel dealId={deal.id} organizationId={deal.organizationId} />
        </div>
      )}
    </div>
  );
}, sameCardProps);
