import { useRef, useState } from 'react';
import { Download, Mail, Phone, Trash2, Upload, UserPlus } from 'lucide-react';
import { useCompanyContacts } from '../../../data/records/companies';
import { contactDisplayName, useRecordDatabase } from '../../../data/records/leads';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { CONTACTS_CSV_FILE, CONTACT_CSV_FIELDS } from '../../kit/contacts/contact-csv';
import { UiInput } from '../../kit/input';
import { deleteCompanyContact, importCompanyContacts, quickAddCompanyContact, type CompanyTarget } from './company-actions';

export type CompanyContactsBlockProps = { target: CompanyTarget; onOpenContact?: (contactId: string) => void };

export function CompanyContactsBlock({ target, onOpenContact }: CompanyContactsBlockProps) {
  const db = useRecordDatabase();
  const { contacts } = useCompanyContacts(target.companyId);
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [importOpen, setImportOpen] = useState(false);
  const adding = useRef(false);

  const handleAdd = async () => {
    if (adding.current || name.trim() === '') return;
    adding.current = true;
    if (await quickAddCompanyContact(db, target, name, email)) {
      setName('');
      setEmail('');
    }
    adding.current = false;
  };

  const handleEnter = (event: React.KeyboardEvent) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void handleAdd();
    }
  };

  return (
    <div data-slot="company-contacts" className="grid gap-2">
      <div className="flex items-center gap-1 text-xs font-medium text-muted-foreground">
        <span className="mr-auto">Контакты</span>
        <UiButton variant="ghost" size="sm" onClick={() => setImportOpen(true)}>
          <Upload />
          Импорт
        </UiButton>
        <UiButton variant="ghost" size="sm" disabled={contacts.length === 0} onClick={() => exportCsv(CONTACTS_CSV_FILE, CONTACT_CSV_FIELDS, contacts)}>
          <Download />
          Экспорт
        </UiButton>
      </div>
      {contacts.length === 0 ? (
        <p className="text-xs text-muted-foreground">У компании пока нет контактов.</p>
      ) : (
        <ul className="grid gap-1.5 text-sm">
          {contacts.map((contact) => (
            <li key={contact.id} data-slot="company-contact" className="flex items-start gap-2">
              <div className="grid min-w-0 flex-1">
                <div>
                  {onOpenContact ? (
                    <button type="button" title="Открыть контакт" className="text-left hover:underline" onClick={() => onOpenContact(contact.id)}>
                      {contactDisplayName(contact)}
                    </button>
                  ) : (
                    <span>{contactDisplayName(contact)}</span>
                  )}
                  {contact.position && <span className="ml-1 text-xs text-muted-foreground">· {contact.position}</span>}
                </div>
                <div className="flex flex-wrap gap-3 text-xs text-muted-foreground">
                  {contact.email && (
                    <span className="flex items-center gap-1">
                      <Mail className="size-3" aria-hidden="true" />
                      {contact.email}
                    </span>
                  )}
                  {contact.phone && (
                    <span className="flex items-center gap-1">
                      <Phone className="size-3" aria-hidden="true" />
                      {contact.phone}
                    </span>
                  )}
                </div>
              </div>
              <UiButton variant="ghost" size="icon" aria-label="Удалить контакт" onClick={() => void deleteCompanyContact(db, contact.id)}>
                <Trash2 />
              </UiButton>
            </li>
          ))}
        </ul>
      )}
      <div data-slot="company-contact-add" className="flex gap-2">
        <UiInput placeholder="Имя" aria-label="Имя" value={name} onChange={(event) => setName(event.target.value)} onKeyDown={handleEnter} />
        <UiInput placeholder="Email" aria-label="Email" value={email} onChange={(event) => setEmail(event.target.value)} onKeyDown={handleEnter} />
        <UiButton variant="outline" size="icon" aria-label="Добавить контакт" disabled={name.trim() === ''} onClick={() => void handleAdd()}>
          <UserPlus />
        </UiButton>
      </div>
      <CsvImportDialog
        open={importOpen}
        onOpenChange={setImportOpen}
        title="Импорт контактов из CSV"
        description="Контакты добавятся в эту компанию. Первая строка — заголовки."
        fields={CONTACT_CSV_FIELDS}
        onImport={(records, onProgress) => importCompanyContacts(db, target, records, onProgress)}
      />
    </div>
  );
}
