import type { ContactListRow } from '../../../data/contacts';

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

// Something@something.something, no spaces: anything else is shown as text, not linked.
const EMAIL_SHAPE = /^[^\s@<>()"',;:]+@[^\s@<>()"',;:]+\.[^\s@<>()"',;:]+$/;

/**
 * The mailto: link of an address, or null when the value does not look like one. The link holds the
 * address only: from "?" on, a stored text would hand the mail program copies, subjects or files.
 */
export function mailtoHref(email: string | null | undefined): string | null {
  const text = (email ?? '').trim();
  const query = text.indexOf('?');
  const address = query === -1 ? text : text.slice(0, query);
  return EMAIL_SHAPE.test(address) ? `mailto:${address}` : null;
}
