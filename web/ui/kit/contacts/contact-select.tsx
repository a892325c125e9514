import { contactDisplayName, type ContactOptionRow } from '../../../data/records/leads';
import { RecordSelect } from '../record-select';

/** A contact as a choice: its name, then " · " and its company's name when it has a company. */
export function contactOptionLabel(contact: ContactOptionRow): string {
  const name = contactDisplayName(contact);
  return contact.companyName ? `${name} · ${contact.companyName}` : name;
}

export type ContactSelectProps = {
  contacts: readonly ContactOptionRow[];
  loading: boolean;
  value: string;
  onValueChange: (value: string) => void;
};

/** The "Контакт" field of a form: no contact first, then every contact. */
export function ContactSelect({ contacts, loading, value, onValueChange }: ContactSelectProps) {
  return (
    <RecordSelect
      label="Контакт"
      noneLabel="— без контакта —"
      rows={contacts}
      loading={loading}
      rowLabel={contactOptionLabel}
      value={value}
      onValueChange={onValueChange}
    />
  );
}
