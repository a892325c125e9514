import { Handshake } from 'lucide-react';
import type { LinkedDealRow } from '../../../data/records/companies';
import { UiBadge } from '../badge';
import { formatMoney } from '../money';

export type LinkedDealsProps = { deals: readonly LinkedDealRow[]; onOpen?: (dealId: string) => void };

/** The deals block of a company's or a contact's panel. */
export function LinkedDeals({ deals, onOpen }: LinkedDealsProps) {
  return (
    <div data-slot="linked-deals" className="grid content-start gap-1.5">
      <div className="flex items-center gap-1.5 text-xs font-medium text-muted-foreground">
        <Handshake className="size-3.5" aria-hidden="true" />
        Сделки ({deals.length})
      </div>
      {deals.length === 0 ? (
        <p className="text-xs text-muted-foreground">Нет сделок.</p>
      ) : (
        <ul className="grid gap-1 text-sm">
          {deals.map((deal) => (
            <li key={deal.id} data-slot="linked-deal" className="flex flex-wrap items-center gap-2">
              {onOpen ? (
                <button type="button" title="Открыть сделку" className="text-left hover:underline" onClick={() => onOpen(deal.id)}>
                  {deal.title ?? ''}
                </button>
              ) : (
                <span>{deal.title ?? ''}</span>
              )}
              {deal.closedAt && <span className="text-xs text-muted-foreground">(закрыта)</span>}
              <span className="text-xs tabular-nums">{formatMoney(deal.budget ?? 0, deal.budgetCurrency ?? 'RUB')}</span>
              {deal.stageName && <UiBadge variant="outline">{deal.stageName}</UiBadge>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
