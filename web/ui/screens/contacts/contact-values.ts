import type { ContactListRow } from '../../../data/records/contacts';

/** The fields present, joined by single spaces, so a query may span a first and a last name. */
export function contactSearchText(contact: ContactListRow): string {
  return [contact.firstName, contact.lastName, contact.email, contact.phone, contact.position, contact.companyName]
    .filter((part) => !!part)
    .join(' ')
    .toLowerCase();
}

export function filterContacts(contacts: readonly ContactListRow[], search: string): ContactListRow[] {
  const query = search.trim().toLowerCase();
  if (query === '') return [...contacts];
  return contacts.filter((contact) => contactSearchText(contact).includes(query));
}

// One plain addr-spec: a dot-atom, "@", a domain of two or more labels. Letters of any script are welcome;
// "%", "&", "#", "/", "?", spaces and control characters are not, since a mail program reads them as mail
// syntax (encoded headers, a second address, a fragment, a path) rather than as part of the address.
const LOCAL_ATOM = "[\\p{L}\\p{M}\\p{N}!$'*+=^_~-]+";
const DOMAIN_LABEL = '[\\p{L}\\p{M}\\p{N}](?:[\\p{L}\\p{M}\\p{N}-]*[\\p{L}\\p{M}\\p{N}])?';
const ADDR_SPEC = new RegExp(`^${LOCAL_ATOM}(?:\\.${LOCAL_ATOM})*@${DOMAIN_LABEL}(?:\\.${DOMAIN_LABEL})+$`, 'u');

/**
 * The mailto: link of an address, or null when the value is not one plain address; the e-mail is then shown
 * as text. The link holds the address only: from "?" on, a stored text would hand the mail program copies,
 * subjects or files.
 */
export function mailtoHref(email: string | null | undefined): string | null {
  const text = (email ?? '').trim();
  const query = text.indexOf('?');
  const address = query === -1 ? text : text.slice(0, query);
  return ADDR_SPEC.test(address) ? `mailto:${address}` : null;
}
