import { Inbox } from 'lucide-react';
import { leadStatusLabel } from '../../../shared/lead-codes';
import { useContactDeals, useContactLeads } from '../../../data/records/contacts';
import { UiBadge } from '../../kit/badge';
import { LinkedDeals } from '../../kit/contacts/linked-deals';

export type ContactDetailPanelProps = { contactId: string; onNavigate?: (tab: string, id?: string | null) => void };

export function ContactDetailPanel({ contactId, onNavigate }: ContactDetailPanelProps) {
  const { deals } = useContactDeals(contactId);
  const { leads } = useContactLeads(contactId);
  return (
    <div data-slot="contact-detail-panel" className="grid gap-4 border-t border-border px-3 py-3 sm:grid-cols-2">
      <LinkedDeals deals={deals} onOpen={onNavigate ? (id) => onNavigate('deals', id) : undefined} />
      <div data-slot="contact-leads" className="grid content-start gap-1.5">
        <div className="flex items-center gap-1.5 text-xs font-medium text-muted-foreground">
          <Inbox className="size-3.5" aria-hidden="true" />
          Лиды ({leads.length})
        </div>
        {leads.length === 0 ? (
          <p className="text-xs text-muted-foreground">Нет лидов.</p>
        ) : (
          <ul className="grid gap-1 text-sm">
            {leads.map((lead) => (
              <li key={lead.id} data-slot="contact-lead" className="flex flex-wrap items-center gap-2">
                <span>{lead.name || lead.email || 'Без имени'}</span>
                <UiBadge variant="outline">{leadStatusLabel(lead.status)}</UiBadge>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
