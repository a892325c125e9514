import { memo } from 'react';
import { Building2, ChevronDown, ChevronRight, Handshake, Pencil, Trash2 } from 'lucide-react';
import type { ContactListRow } from '../../../data/contacts';
import { contactDisplayName } from '../../../data/leads';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { listTableColumns, type ListTableHead, type ListTableLayout } from '../../kit/list/list-table';
import type { ListRowState } from '../../kit/list/row-state';
import { samePropsWithRow } from '../../kit/list/row-equality';
import { UiTableBody, UiTableCell, UiTableRow } from '../../kit/table';
import { ContactDetailPanel } from './contact-detail-panel';
import { mailtoHref } from './contact-values';

export type ContactRowProps = ListRowState & {
  row: ContactListRow;
  onNavigate?: (tab: string, id?: string | null) => void;
  onCreateDeal: (contact: ContactListRow) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

const CONTACT_HEADS: readonly ListTableHead[] = [
  { label: 'Имя' },
  { label: 'Должность', className: 'hidden @3xl:table-cell' },
  { label: 'Email', className: 'hidden @xl:table-cell' },
  { label: 'Телефон', className: 'hidden @4xl:table-cell' },
  { label: 'Компания', className: 'hidden @lg:table-cell' },
];
export const CONTACT_COLUMNS = listTableColumns(CONTACT_HEADS);
// A row is one line high until it is measured.
const ROW_ESTIMATE_PX = 49;
export const CONTACT_TABLE: ListTableLayout<ContactListRow> = { keyOf: (contact) => contact.id, keyAttribute: 'data-contact-id', estimate: ROW_ESTIMATE_PX, heads: CONTACT_HEADS };

function CompanyBadge({ contact, onNavigate }: { contact: ContactListRow; onNavigate?: ContactRowProps['onNavigate'] }) {
  if (!contact.companyName) return <>—</>;
  const badge = (
    <UiBadge variant="outline" className="max-w-32 gap-1">
      <Building2 className="size-3 shrink-0" aria-hidden="true" />
      <span className="truncate">{contact.companyName}</span>
    </UiBadge>
  );
  if (!onNavigate || !contact.companyId) return badge;
  const companyId = contact.companyId;
  return (
    <button type="button" title="Открыть компанию" onClick={() => onNavigate('companies', companyId)}>
      {badge}
    </button>
  );
}

export const ContactRow = memo(function ContactRow({ row: contact, selected, expanded, onNavigate, ...on }: ContactRowProps) {
  const mailto = mailtoHref(contact.email);
  return (
    <UiTableBody data-contact-id={contact.id}>
      <UiTableRow data-slot="contact-row" data-state={selected ? 'selected' : undefined}>
        <UiTableCell className="w-8">
          <input type="checkbox" aria-label="Выбрать контакт" checked={selected} onChange={() => on.onToggleSelected(contact.id)} />
        </UiTableCell>
        <UiTableCell>
          <button
            type="button"
            data-slot="contact-name"
            aria-expanded={expanded}
            className="flex items-center gap-1 text-left font-medium"
            onClick={() => on.onExpand(expanded ? null : contact.id)}
          >
            {expanded ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
            {contactDisplayName(contact) || '—'}
          </button>
        </UiTableCell>
        <UiTableCell className="hidden @3xl:table-cell">{contact.position || '—'}</UiTableCell>
        {/* An address is one line: a long one is cut with an ellipsis and shown whole in its title. */}
        <UiTableCell className="hidden max-w-56 @xl:table-cell">
          {mailto ? (
            <a href={mailto} data-slot="contact-email" title={contact.email ?? undefined} className="block truncate text-primary hover:underline">
              {contact.email}
            </a>
          ) : (
            <span data-slot="contact-email" className="block truncate">{contact.email || '—'}</span>
          )}
        </UiTableCell>
        <UiTableCell data-slot="contact-phone" className="hidden whitespace-nowrap @4xl:table-cell">{contact.phone || '—'}</UiTableCell>
        <UiTableCell className="hidden @lg:table-cell">
          <CompanyBadge contact={contact} onNavigate={onNavigate} />
        </UiTableCell>
        <UiTableCell className="w-0 text-right whitespace-nowrap">
          <UiButton variant="ghost" size="icon" title="Создать сделку" aria-label="Создать сделку" onClick={() => on.onCreateDeal(contact)}>
            <Handshake />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Редактировать" onClick={() => on.onEdit(contact.id)}>
            <Pencil />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Удалить" onClick={() => on.onDelete(contact.id)}>
            <Trash2 />
          </UiButton>
        </UiTableCell>
      </UiTableRow>
      {expanded && (
        <UiTableRow className="hover:bg-transparent">
          <UiTableCell colSpan={CONTACT_COLUMNS} className="p-0">
            <ContactDetailPanel contactId={contact.id} onNavigate={onNavigate} />
          </UiTableCell>
        </UiTableRow>
      )}
    </UiTableBody>
  );
}, samePropsWithRow);
