import { useCallback, useMemo, useState } from 'react';
import { Contact, Plus } from 'lucide-react';
import { useContactsList, type ContactListRow } from '../../../data/records/contacts';
import { useRecordDatabase } from '../../../data/records/leads';
import { CsvExchangeButtons } from '../../csv/csv-exchange-buttons';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { CONTACTS_CSV_FILE, CONTACT_CSV_FIELDS } from '../../kit/contacts/contact-csv';
import { DealEditDialog } from '../../kit/deals/deal-edit-dialog';
import { ListScreen, type ListBulkActions, type ListEmptyTexts, type ListPlaceholder } from '../../kit/list/list-screen';
import { ListTable } from '../../kit/list/list-table';
import type { ListRowState } from '../../kit/list/row-state';
import { useSelection } from '../../kit/list/use-selection';
import { SearchInput } from '../../kit/search-input';
import { useOpenRequest, type OpenRequest } from '../../kit/use-open-request';
import { bulkDeleteSelectedContacts, deleteOneContact, importContacts } from './contact-actions';
import { ContactEditDialog } from './contact-edit-dialog';
import { CONTACT_TABLE, ContactRow } from './contact-row';
import { filterContacts } from './contact-values';

export type ContactsScreenProps = {
  onNavigate?: (tab: string, id?: string | null) => void;
  openTarget?: OpenRequest | null;
};

export const CONTACT_EXPORT_COLUMNS = [...CONTACT_CSV_FIELDS, { key: 'companyName', label: 'Компания' }];

const exportContacts = (rows: readonly ContactListRow[]) => exportCsv(CONTACTS_CSV_FILE, CONTACT_EXPORT_COLUMNS, rows);
const CONTACT_PLACEHOLDER: ListPlaceholder = { slot: 'contact-skeleton', className: 'h-12' };
const CONTACT_EMPTY: ListEmptyTexts = {
  icon: Contact,
  title: 'Контактов пока нет',
  hint: 'Создайте первый контакт кнопкой выше или добавьте его на карточке компании.',
};

export function ContactsScreen({ onNavigate, openTarget = null }: ContactsScreenProps) {
  const db = useRecordDatabase();
  const { contacts, isLoading } = useContactsList();
  const [creating, setCreating] = useState(false);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [dealFor, setDealFor] = useState<{ contactId: string; companyId: string | null } | null>(null);

  const visible = useMemo(() => filterContacts(contacts, search), [contacts, search]);
  const visibleIds = useMemo(() => visible.map((contact) => contact.id), [visible]);
  const presentIds = useMemo(() => contacts.map((contact) => contact.id), [contacts]);
  const selection = useSelection(visibleIds, presentIds);

  useOpenRequest(openTarget, 'Contact', 'Контакт не найден', setExpandedId);

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    if (expandedId && selection.isSelected(expandedId)) setExpandedId(null);
    await bulkDeleteSelectedContacts(db, ids);
    selection.clear();
  };

  const handleDelete = async () => {
    if (!deleteId) return;
    if (deleteId === expandedId) setExpandedId(null);
    await deleteOneContact(db, deleteId);
  };

  const handleCreateDeal = useCallback((contact: ContactListRow) => setDealFor({ contactId: contact.id, companyId: contact.companyId }), []);

  const bulk: ListBulkActions<ContactListRow> = { selection, keyOf: CONTACT_TABLE.keyOf, onExport: exportContacts, onDelete: handleBulkDelete };

  const renderRow = (contact: ContactListRow, state: ListRowState) => (
    <ContactRow key={contact.id} row={contact} {...state} onNavigate={onNavigate} onCreateDeal={handleCreateDeal} onEdit={setEditId} onDelete={setDeleteId} />
  );

  return (
    <section data-screen="contacts" data-open-id={openTarget?.id} data-open-n={openTarget?.n} aria-label="Контакты" className="@container mx-auto grid w-full max-w-4xl grid-cols-[minmax(0,1fr)] gap-3">
      <div data-slot="contact-buttons" className="flex gap-2">
        <UiButton className="mr-auto" onClick={() => setCreating(true)}>
          <Plus />
          Новый контакт
        </UiButton>
        <CsvExchangeButtons
          onImport={() => setImportOpen(true)}
          canExport={visible.length > 0}
          onExport={() => exportContacts(visible)}
        />
      </div>
      {!isLoading && contacts.length > 0 && <SearchInput value={search} placeholder="Поиск по имени, email, компании…" onChange={setSearch} />}
      <ListScreen isLoading={isLoading} total={contacts.length} rows={visible} placeholder={CONTACT_PLACEHOLDER} empty={CONTACT_EMPTY} bulk={bulk}>
        <ListTable {...CONTACT_TABLE} items={visible} selection={selection} expandedId={expandedId} onExpand={setExpandedId} renderRow={renderRow} />
      </ListScreen>
      {dealFor !== null && (
        <DealEditDialog
          open
          initialContactId={dealFor.contactId}
          initialCompanyId={dealFor.companyId}
          onOpenChange={(open) => !open && setDealFor(null)}
        />
      )}
      <ContactEditDialog
        contactId={editId}
        open={creating || editId !== null}
        onOpenChange={(open) => {
          if (open) return;
          setCreating(false);
          setEditId(null);
        }}
      />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить контакт?"
        description="Действие необратимо."
        onConfirm={handleDelete}
      />
      <CsvImportDialog
        open={importOpen}
        onOpenChange={setImportOpen}
        title="Импорт контактов из CSV"
        description="Первая строка — заголовки. Контакты добавятся без привязки к компании."
        fields={CONTACT_CSV_FIELDS}
        onImport={(records, onProgress) => importContacts(db, records, onProgress)}
      />
    </section>
  );
}
