import { memo } from 'react';
import { Building2 } from 'lucide-react';
import type { ContactListRow } from '../../../data/records/contacts';
import { contactDisplayName } from '../../../data/records/leads';
import { UiBadge } from '../../kit/badge';
import { listTableColumns, type ListTableHead, type ListTableLayout } from '../../kit/list/list-table';
import { RecordTableRow, type RecordRowLayout } from '../../kit/list/record-table-row';
import type { ListRowState } from '../../kit/list/row-state';
import { samePropsWithRow } from '../../kit/list/row-equality';
import { UiTableCell } from '../../kit/table';
import { ContactDetailPanel } from './contact-detail-panel';
import { mailtoHref } from './contact-values';

export type ContactRowProps = ListRowState & {
  row: ContactListRow;
  onNavigate?: (tab: string, id?: string | null) => void;
  onCreateDeal: (contact: ContactListRow) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

// The name keeps room for a full name of ordinary length and the company for a badge whose name is cut at 8rem;
// the other text columns shown share what is left. A text cell cuts its text to one line, the whole
// text in its title, so long names, addresses, phones and companies never widen the table past its card.
const CONTACT_HEADS: readonly ListTableHead[] = [
  { label: 'Имя', className: 'w-40' },
  // The heads of the shared columns are cut like their cells, never run into each other.
  { label: 'Должность', className: 'hidden truncate md:table-cell' },
  { label: 'Email', className: 'hidden truncate sm:table-cell' },
  { label: 'Телефон', className: 'hidden truncate lg:table-cell' },
  { label: 'Компания', className: 'hidden w-45 sm:table-cell' },
];
const TEXT_CELL = 'max-w-0';
export const CONTACT_COLUMNS = listTableColumns(CONTACT_HEADS);
// A row is one line high until it is measured.
const ROW_ESTIMATE_PX = 49;
export const CONTACT_TABLE: ListTableLayout<ContactListRow> = {
  keyOf: (contact) => contact.id,
  keyAttribute: 'data-contact-id',
  estimate: ROW_ESTIMATE_PX,
  heads: CONTACT_HEADS,
  fixedColumns: true,
};

const CONTACT_ROW: RecordRowLayout = {
  keyAttribute: CONTACT_TABLE.keyAttribute,
  slot: 'contact-row',
  nameSlot: 'contact-name',
  selectLabel: 'Выбрать контакт',
  columns: CONTACT_COLUMNS,
  cutName: true,
};

function CompanyBadge({ contact, onNavigate }: { contact: ContactListRow; onNavigate?: ContactRowProps['onNavigate'] }) {
  if (!contact.companyName) return <>—</>;
  const navigable = !!onNavigate && !!contact.companyId;
  const badge = (
    // A cut name shows whole in the title, unless the badge is the button titled "Открыть компанию".
    <UiBadge variant="outline" className="max-w-full gap-1" title={navigable ? undefined : contact.companyName}>
      <Building2 className="size-3 shrink-0" aria-hidden="true" />
      <span className="max-w-[8rem] truncate">{contact.companyName}</span>
    </UiBadge>
  );
  if (!navigable) return badge;
  const companyId = contact.companyId;
  return (
    <button type="button" title="Открыть компанию" className="flex max-w-full" onClick={() => onNavigate('companies', companyId)}>
      {badge}
    </button>
  );
}

export const ContactRow = memo(function ContactRow({ row: contact, onNavigate, onCreateDeal, ...row }: ContactRowProps) {
  const mailto = mailtoHref(contact.email);
  return (
    <RecordTableRow
      {...row}
      layout={CONTACT_ROW}
      id={contact.id}
      name={contactDisplayName(contact) || '—'}
      detail={<ContactDetailPanel contactId={contact.id} onNavigate={onNavigate} />}
      onCreateDeal={() => onCreateDeal(contact)}
    >
      <UiTableCell className={`hidden ${TEXT_CELL} md:table-cell`}>
        <span data-slot="contact-position" className="block truncate" title={contact.position || undefined}>
          {contact.position || '—'}
        </span>
      </UiTableCell>
      <UiTableCell className={`hidden ${TEXT_CELL} sm:table-cell`}>
        {mailto ? (
          <a href={mailto} data-slot="contact-email" title={contact.email ?? undefined} className="block truncate text-primary hover:underline">
            {contact.email}
          </a>
        ) : (
          <span data-slot="contact-email" className="block truncate">{contact.email || '—'}</span>
        )}
      </UiTableCell>
      <UiTableCell data-slot="contact-phone" className={`hidden ${TEXT_CELL} lg:table-cell`}>
        <span className="block truncate" title={contact.phone || undefined}>
          {contact.phone || '—'}
        </span>
      </UiTableCell>
      <UiTableCell className={`hidden ${TEXT_CELL} sm:table-cell`}>
        <CompanyBadge contact={contact} onNavigate={onNavigate} />
      </UiTableCell>
    </RecordTableRow>
  );
}, samePropsWithRow);
