// Contacts: the table, the edit dialog, the contact panel, and the contacts a company's panel adds.
import { CONTACTS_LIST_SQL } from './record-lists-sql';
import { useLiveQuery } from '../org-database';
import { patchRow, type PatchColumns } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';
import { executeInChunks, insertInChunks, type ImportOptions } from '../database/sql-chunks';
import type { LinkedDealRow } from './companies';
import { RECORD_BULK_CHUNK, type RecordDatabase, type RecordTransaction } from './leads';

export type ContactListRow = {
  id: string;
  firstName: string | null;
  lastName: string | null;
  email: string | null;
  phone: string | null;
  position: string | null;
  companyId: string | null;
  companyName: string | null;
};

export { CONTACTS_LIST_SQL };

export type ContactEditRow = Omit<ContactListRow, 'companyName'>;

export const CONTACT_EDIT_SQL = `SELECT id, firstName, lastName, email, phone, position, companyId FROM "Contact" WHERE id = ?`;

export const CONTACT_DEALS_SQL = `SELECT d.id, d.title, d.budget, d.budgetCurrency, d.closedAt, s.name AS stageName
FROM "Deal" d LEFT JOIN "Stage" s ON s.id = d.stageId
WHERE d.contactId = ? ORDER BY d.updatedAt DESC`;

export type ContactLeadRow = { id: string; name: string | null; email: string | null; status: string | null };

export const CONTACT_LEADS_SQL = `SELECT id, name, email, status FROM "Lead" WHERE contactId = ? ORDER BY createdAt DESC`;

// ---- Writes ----------------------------------------------------------------

export type ContactFields = {
  firstName: string;
  lastName: string | null;
  email: string | null;
  phone: string | null;
  position: string | null;
  companyId: string | null;
};

const CONTACT_COLUMNS: PatchColumns<ContactFields> = {
  firstName: ['firstName'],
  lastName: ['lastName'],
  email: ['email'],
  phone: ['phone'],
  position: ['position'],
  companyId: ['companyId'],
};

export type NewContact = ContactFields & { id: string; organizationId: string | null; now: string };

export async function insertContact(db: RecordTransaction, contact: NewContact): Promise<void> {
  await db.execute(
    `INSERT INTO "Contact" (id, firstName, lastName, email, phone, position, companyId, organizationId, createdAt, updatedAt)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [
      contact.id,
      contact.firstName,
      contact.lastName,
      contact.email,
      contact.phone,
      contact.position,
      contact.companyId,
      contact.organizationId,
      contact.now,
      contact.now,
    ],
  );
}

/** Writes the fields the dialog changed; ROW_GONE when the contact no longer exists (nothing written). */
export function updateContact(db: RecordDatabase, id: string, patch: Partial<ContactFields>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'Contact', id, patch, CONTACT_COLUMNS, now);
}

export async function deleteContact(db: RecordTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Contact" WHERE id = ?`, [id]);
}

export async function bulkDeleteContacts(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Contact" WHERE id IN (?…)`, ids, RECORD_BULK_CHUNK));
}

/** Imported contacts, all for one company (or none) and organisation, in one transaction. */
export async function insertImportedContacts(
  db: RecordDatabase,
  rows: readonly Omit<ContactFields, 'companyId'>[],
  target: { companyId: string | null; organizationId: string | null },
  now: string,
  { newId = () => crypto.randomUUID(), onProgress }: ImportOptions = {},
): Promise<number> {
  if (rows.length === 0) return 0;
  await db.writeTransaction((tx) =>
    insertInChunks(
      tx,
      `INSERT INTO "Contact" (id, firstName, lastName, email, phone, position, companyId, organizationId, createdAt, updatedAt) VALUES`,
      '(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      rows.map((row) => [newId(), row.firstName, row.lastName, row.email, row.phone, row.position, target.companyId, target.organizationId, now, now]),
      onProgress,
    ),
  );
  return rows.length;
}

// ---- Live queries ----------------------------------------------------------

export function useContactsList(): { contacts: ContactListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ContactListRow>(CONTACTS_LIST_SQL);
  return { contacts: data, isLoading };
}

export function useContactEditRow(contactId: string | null): { contact: ContactEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ContactEditRow>(CONTACT_EDIT_SQL, [contactId ?? ''], { perRecord: true });
  return { contact: data[0] ?? null, isLoading };
}

export function useContactDeals(contactId: string): { deals: LinkedDealRow[] } {
  return { deals: useLiveQuery<LinkedDealRow>(CONTACT_DEALS_SQL, [contactId], { perRecord: true }).data };
}

export function useContactLeads(contactId: string): { leads: ContactLeadRow[] } {
  return { leads: useLiveQuery<ContactLeadRow>(CONTACT_LEADS_SQL, [contactId], { perRecord: true }).data };
}
