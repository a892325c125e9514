import { memo } from 'react';
import { ArrowRight, Contact, Handshake, Pencil, Star, Trash2 } from 'lucide-react';
import type { LeadListRow } from '../../../data/records/leads';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { samePropsWithRow } from '../../kit/list/row-equality';
import { CodeSelectItems } from '../../kit/code-select';
import { LEAD_STATUS_OPTIONS } from '../../kit/leads/lead-code-options';
import { UiSelect, UiSelectContent, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { leadSubline, leadTitle } from './lead-filters';

export type LeadRowProps = {
  row: LeadListRow;
  selected: boolean;
  converting: boolean;
  canOpenDeal: boolean;
  onToggleSelected: (id: string) => void;
  onStatusChange: (id: string, status: string) => void;
  onConvert: (id: string) => void;
  onOpenDeal: (dealId: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

// Memoised by value: a change of one lead re-renders its row only, also among thousands.
export const LeadRow = memo(function LeadRow({ row: lead, selected, converting, canOpenDeal, ...on }: LeadRowProps) {
  const status = lead.status ?? '';
  const subline = leadSubline(lead);
  return (
    <div data-slot="lead-row" data-lead-id={lead.id} className="glass-card flex items-start gap-3 rounded-lg px-3 py-2.5">
      <input type="checkbox" className="mt-1" aria-label="Выбрать лид" checked={selected} onChange={() => on.onToggleSelected(lead.id)} />
      <div className="grid min-w-0 flex-1 gap-0.5 text-sm">
        <div className="flex items-center gap-1.5 font-semibold">
          <span data-slot="lead-title" className="truncate">
            {leadTitle(lead)}
          </span>
          {lead.score !== null && (
            <span data-slot="lead-score" className="flex items-center gap-0.5 text-xs font-normal text-amber-500">
              <Star className="size-3" aria-hidden="true" />
              {lead.score}
            </span>
          )}
        </div>
        {subline !== '' && <div className="truncate text-xs text-muted-foreground">{subline}</div>}
        {(lead.campaign || lead.contactName !== '') && (
          <div className="flex flex-wrap items-center gap-2 text-xs">
            {lead.campaign && <UiBadge variant="outline">{lead.campaign}</UiBadge>}
            {lead.contactName !== '' && (
              <span className="flex items-center gap-1 text-muted-foreground">
                <Contact className="size-3" aria-hidden="true" />
                {lead.contactName}
              </span>
            )}
          </div>
        )}
        {lead.message && <p className="line-clamp-2 text-xs text-muted-foreground">{lead.message}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-1">
        <UiSelect value={status} onValueChange={(next) => on.onStatusChange(lead.id, next)}>
          <UiSelectTrigger aria-label="Статус лида" className="h-8 w-40">
            <UiSelectValue />
          </UiSelectTrigger>
          <UiSelectContent>
            <CodeSelectItems options={LEAD_STATUS_OPTIONS} current={status} />
          </UiSelectContent>
        </UiSelect>
        {status === 'CONVERTED' ? (
          canOpenDeal && lead.convertedDealId ? (
            <UiButton variant="outline" size="sm" title="Открыть связанную сделку" onClick={() => on.onOpenDeal(lead.convertedDealId ?? '')}>
              Сделка
              <ArrowRight />
            </UiButton>
          ) : (
            <UiBadge variant="secondary">Сделка</UiBadge>
          )
        ) : (
          <UiButton
            variant="ghost"
            size="icon"
            title="Конвертировать в сделку"
            aria-label="Конвертировать в сделку"
            disabled={converting}
            onClick={() => on.onConvert(lead.id)}
          >
            <Handshake />
          </UiButton>
        )}
        <UiButton variant="ghost" size="icon" aria-label="Редактировать" onClick={() => on.onEdit(lead.id)}>
          <Pencil />
        </UiButton>
        <UiButton variant="ghost" size="icon" aria-label="Удалить" onClick={() => on.onDelete(lead.id)}>
          <Trash2 />
        </UiButton>
      </div>
    </div>
  );
}, samePropsWithRow);
