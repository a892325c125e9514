// Leads: the list, the lead dialog's reads and writes, the duplicate hints and the
// conversion of a lead into a deal. Every timestamp an action writes is the one `now` its caller took.
import { LEADS_LIST_SQL } from './record-lists-sql';
import { conversionSourceLabel, DEFAULT_LEAD_SOURCE, DEFAULT_LEAD_STATUS } from '../../shared/lead-codes';
import { useDatabase, useLiveQuery } from '../org-database';
import { dealAuthorName, dealCloseTimes, insertDealActivity } from './deals';
import { DEFAULT_PIPELINE_SQL, defaultPipelineFromRows } from './pipelines';
import { patchRow, type PatchColumns } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';
import { executeInChunks, insertInChunks, type ImportOptions } from '../database/sql-chunks';

export type RecordTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

export type RecordDatabase = RecordTransaction & {
  writeTransaction: <Result>(callback: (tx: RecordTransaction) => Promise<Result>) => Promise<Result>;
};

/** Ids per `IN` list of a bulk statement on leads, companies and contacts. */
export const RECORD_BULK_CHUNK = 200;

/** Empty text after trimming is stored as NULL. */
export function trimmedOrNull(text: string | null | undefined): string | null {
  const trimmed = (text ?? '').trim();
  return trimmed === '' ? null : trimmed;
}

// ---- Reads -----------------------------------------------------------------

export type LeadListRow = {
  id: string;
  name: string | null;
  email: string | null;
  phone: string | null;
  source: string | null;
  status: string | null;
  message: string | null;
  score: number | null;
  campaign: string | null;
  convertedDealId: string | null;
  contactName: string;
};

export { LEADS_LIST_SQL };

export type LeadEditRow = {
  id: string;
  name: string | null;
  email: string | null;
  phone: string | null;
  source: string | null;
  status: string | null;
  message: string | null;
  contactId: string | null;
};

export const LEAD_EDIT_SQL = `SELECT id, name, email, phone, source, status, message, contactId FROM "Lead" WHERE id = ?`;

export type ContactOptionRow = { id: string; firstName: string | null; lastName: string | null; companyName: string | null };

export const CONTACT_OPTIONS_SQL = `SELECT ct.id, ct.firstName, ct.lastName, c.name AS companyName
FROM "Contact" ct LEFT JOIN "Company" c ON c.id = ct.companyId
ORDER BY ct.firstName COLLATE NOCASE ASC, ct.lastName COLLATE NOCASE ASC`;

export const USER_ORGANIZATION_SQL = `SELECT organizationId FROM "User" WHERE id = ? LIMIT 1`;

// ---- Duplicate hints -------------------------------------------------------

/** The e-mail as looked up: trimmed and lower-cased; null when empty. */
export function emailKey(text: string | null | undefined): string | null {
  const key = (text ?? '').trim().toLowerCase();
  return key === '' ? null : key;
}

/** The last ten digits of a phone; null with fewer than ten digits. */
export function phoneKey(text: string | null | undefined): string | null {
  const digits = (text ?? '').replace(/[^0-9]/g, '');
  return digits.length >= 10 ? digits.slice(-10) : null;
}

export type DuplicateKeys = { email: string | null; phone: string | null };

export type DuplicateHint = { kind: 'Лид' | 'Контакт'; label: string; detail: string };

export const DUPLICATE_READ_LIMIT = 5;
export const DUPLICATE_HINT_LIMIT = 6;

type LeadMatch = { name: string | null; email: string | null; phone: string | null };
type ContactMatch = { firstName: string | null; lastName: string | null; email: string | null; phone: string | null };

function firstText(...values: (string | null | undefined)[]): string {
  for (const value of values) if (value) return value;
  return '—';
}

export function contactDisplayName(contact: { firstName: string | null; lastName: string | null }): string {
  return [contact.firstName, contact.lastName].filter((part) => part !== null && part !== '').join(' ');
}

/** Lead matches first, then contact matches, at most six. */
export function duplicateHints(leads: readonly LeadMatch[], contacts: readonly ContactMatch[]): DuplicateHint[] {
  const hints: DuplicateHint[] = [
    ...leads.map((lead) => ({
      kind: 'Лид' as const,
      label: firstText(lead.name, lead.email, lead.phone),
      detail: lead.email ?? lead.phone ?? '',
    })),
    ...contacts.map((contact) => ({
      kind: 'Контакт' as const,
      label: firstText(contactDisplayName(contact), contact.email, contact.phone),
      detail: contact.email ?? contact.phone ?? '',
    })),
  ];
  return hints.slice(0, DUPLICATE_HINT_LIMIT);
}

/** The match condition of the keys present, from fixed fragments; null without keys. */
export function duplicateCondition(keys: DuplicateKeys): { sql: string; parameters: string[] } | null {
  const parts: string[] = [];
  const parameters: string[] = [];
  if (keys.email !== null) {
    parts.push('LOWER(email) = ?');
    parameters.push(keys.email);
  }
  if (keys.phone !== null) {
    parts.push('phone LIKE ?');
    parameters.push(`%${keys.phone}%`);
  }
  return parts.length === 0 ? null : { sql: parts.join(' OR '), parameters };
}

/** Open leads and contacts that share the e-mail or the phone. */
export async function findDuplicateHints(db: Pick<RecordTransaction, 'getAll'>, keys: DuplicateKeys): Promise<DuplicateHint[]> {
  const condition = duplicateCondition(keys);
  if (!condition) return [];
  const [leads, contacts] = await Promise.all([
    db.getAll<LeadMatch>(
      `SELECT name, email, phone FROM "Lead" WHERE status IN ('NEW','QUALIFIED') AND (${condition.sql}) LIMIT ${DUPLICATE_READ_LIMIT}`,
      condition.parameters,
    ),
    db.getAll<ContactMatch>(
      `SELECT firstName, lastName, email, phone FROM "Contact" WHERE ${condition.sql} LIMIT ${DUPLICATE_READ_LIMIT}`,
      condition.parameters,
    ),
  ]);
  return duplicateHints(leads, contacts);
}

// ---- Lead writes -----------------------------------------------------------

export type LeadFields = {
  name: string | null;
  email: string | null;
  phone: string | null;
  source: string;
  status: string;
  message: string | null;
  contactId: string | null;
};

export async function insertLead(
  db: RecordTransaction,
  lead: LeadFields & { id: string; organizationId: string; now: string },
): Promise<void> {
  await db.execute(
    `INSERT INTO "Lead" (id, name, email, phone, source, status, message, contactId, organizationId, createdAt, updatedAt)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [lead.id, lead.name, lead.email, lead.phone, lead.source, lead.status, lead.message, lead.contactId, lead.organizationId, lead.now, lead.now],
  );
}

const LEAD_COLUMNS: PatchColumns<LeadFields> = {
  name: ['name'],
  email: ['email'],
  phone: ['phone'],
  source: ['source'],
  status: ['status'],
  message: ['message'],
  contactId: ['contactId'],
};

/** Writes the fields the dialog changed; ROW_GONE when the lead no longer exists (nothing written). */
export function updateLead(db: RecordDatabase, id: string, patch: Partial<LeadFields>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'Lead', id, patch, LEAD_COLUMNS, now);
}

export async function setLeadStatus(db: RecordTransaction, id: string, status: string, now: string): Promise<void> {
  await db.execute(`UPDATE "Lead" SET status = ?, updatedAt = ? WHERE id = ?`, [status, now, id]);
}

export async function deleteLead(db: RecordTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Lead" WHERE id = ?`, [id]);
}

/** One transaction, one statement per chunk of 200 ids. */
export async function bulkSetLeadStatus(db: RecordDatabase, ids: readonly string[], status: string, now: string): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) =>
    executeInChunks(tx, `UPDATE "Lead" SET status = ?, updatedAt = ? WHERE id IN (?…)`, ids, RECORD_BULK_CHUNK, [status, now]),
  );
}

export async function bulkDeleteLeads(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Lead" WHERE id IN (?…)`, ids, RECORD_BULK_CHUNK));
}

export type ImportedLead = { name: string | null; email: string | null; phone: string | null; message: string | null };

/** Rows with a name, e-mail or phone, in file order, in one transaction; resolves to the number inserted. */
export async function insertImportedLeads(
  db: RecordDatabase,
  rows: readonly ImportedLead[],
  now: string,
  { newId = () => crypto.randomUUID(), onProgress }: ImportOptions = {},
): Promise<number> {
  const kept = rows.filter((row) => row.name !== null || row.email !== null || row.phone !== null);
  if (kept.length === 0) return 0;
  await db.writeTransaction((tx) =>
    insertInChunks(
      tx,
      `INSERT INTO "Lead" (id, name, email, phone, message, source, status, createdAt, updatedAt) VALUES`,
      '(?, ?, ?, ?, ?, ?, ?, ?, ?)',
      kept.map((row) => [newId(), row.name, row.email, row.phone, row.message, DEFAULT_LEAD_SOURCE, DEFAULT_LEAD_STATUS, now, now]),
      onProgress,
    ),
  );
  return kept.length;
}

// ---- Conversion ------------------------------------------------------------

/** First word as first name, the rest joined by one space as last name. */
export function splitContactName(name: string | null | undefined): { firstName: string; lastName: string | null } {
  const words = (name ?? '').trim().split(/\s+/).filter((word) => word !== '');
  if (words.length === 0) return { firstName: '—', lastName: null };
  return { firstName: words[0], lastName: words.length > 1 ? words.slice(1).join(' ') : null };
}

export function conversionDealTitle(lead: { name: string | null; campaign: string | null }): string {
  const name = (lead.name ?? '').trim();
  if (name !== '') return name;
  if (lead.campaign) return `Лид из кампании «${lead.campaign}»`;
  return 'Новый лид';
}

export type ConversionUser = { id?: string; name?: string; email?: string } | null | undefined;

export type ConversionResult = { dealId: string; alreadyConverted: boolean };

export type ConversionOptions = { now?: string; newId?: () => string };

export const LEAD_NOT_FOUND = 'Лид не найден';
export const NO_DEFAULT_PIPELINE = 'Нет воронки по умолчанию';
export const NO_DEAL_OWNER = 'Не определён владелец сделки';

type ConvertedLead = {
  id: string;
  name: string | null;
  email: string | null;
  phone: string | null;
  message: string | null;
  source: string | null;
  campaign: string | null;
  status: string | null;
  convertedDealId: string | null;
  ownerId: string | null;
  organizationId: string | null;
};

const CONVERTED_LEAD_SQL = `SELECT id, name, email, phone, message, source, campaign, status, convertedDealId, ownerId, organizationId
FROM "Lead" WHERE id = ?`;

function existingDeal(lead: Pick<ConvertedLead, 'status' | 'convertedDealId'>): string | null {
  return lead.status === 'CONVERTED' && lead.convertedDealId ? lead.convertedDealId : null;
}

function textOf(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/**
 * Turns a lead into a deal in the default pipeline's first stage: finds the contact by
 * e-mail, then by phone, or creates it; writes the deal, the lead's new state and the deal's
 * first feed entry in one transaction. The lead is read again inside it, so a second quick
 * conversion returns the first one's deal instead of making another.
 */
export async function convertLeadToDeal(
  db: RecordDatabase,
  leadId: string,
  user: ConversionUser,
  options: ConversionOptions = {},
): Promise<ConversionResult> {
  const newId = options.newId ?? (() => crypto.randomUUID());
  const lead = await db.getOptional<ConvertedLead>(CONVERTED_LEAD_SQL, [leadId]);
  if (!lead) throw new Error(LEAD_NOT_FOUND);
  const before = existingDeal(lead);
  if (before) return { dealId: before, alreadyConverted: true };

  const pipeline = defaultPipelineFromRows(await db.getAll(DEFAULT_PIPELINE_SQL));
  if (!pipeline || !pipeline.stageId) throw new Error(NO_DEFAULT_PIPELINE);
  const { pipelineId, stageId } = pipeline;
  const ownerId = textOf(lead.ownerId) ?? textOf(user?.id);
  if (!ownerId) throw new Error(NO_DEAL_OWNER);
  const now = options.now ?? new Date().toISOString();
  const authorName = dealAuthorName(user ?? null, '—');

  return db.writeTransaction(async (tx) => {
    const current = await tx.getOptional<ConvertedLead>(CONVERTED_LEAD_SQL, [leadId]);
    if (!current) throw new Error(LEAD_NOT_FOUND);
    const already = existingDeal(current);
    if (already) return { dealId: already, alreadyConverted: true };
    const organizationId = current.organizationId;

    let contactId: string | null = null;
    // A blank e-mail or phone would match every contact with the same blank value.
    if ((current.email ?? '').trim() !== '') {
      contactId = (await tx.getOptional<{ id: string }>(`SELECT id FROM "Contact" WHERE email = ? LIMIT 1`, [current.email]))?.id ?? null;
    }
    if (contactId === null && (current.phone ?? '').trim() !== '') {
      contactId = (await tx.getOptional<{ id: string }>(`SELECT id FROM "Contact" WHERE phone = ? LIMIT 1`, [current.phone]))?.id ?? null;
    }
    if (contactId === null) {
      contactId = newId();
      const { firstName, lastName } = splitContactName(current.name);
      await tx.execute(
        `INSERT INTO "Contact" (id, firstName, lastName, email, phone, organizationId, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        [contactId, firstName, lastName, current.email, current.phone, organizationId, now, now],
      );
    }

    const dealId = newId();
    // Like every deal created into a stage: a won or lost first stage closes it, so the board still shows it.
    const stage = await tx.getOptional<{ type: string | null }>(`SELECT type FROM "Stage" WHERE id = ?`, [stageId]);
    const { wonAt, closedAt } = dealCloseTimes(stage?.type, now);
    await tx.execute(
      `INSERT INTO "Deal" (id, title, description, budget, budgetCurrency, budgetOriginal, stageChangedAt, organizationId,
         pipelineId, stageId, ownerId, contactId, wonAt, closedAt, createdAt, updatedAt)
       VALUES (?, ?, ?, 0, 'RUB', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [dealId, conversionDealTitle(current), current.message, now, organizationId, pipelineId, stageId, ownerId, contactId, wonAt, closedAt, now, now],
    );
    await tx.execute(`UPDATE "Lead" SET status = 'CONVERTED', convertedDealId = ?, contactId = ?, updatedAt = ? WHERE id = ?`, [
      dealId,
      contactId,
      now,
      leadId,
    ]);
    await insertDealActivity(tx, {
      id: newId(),
      dealId,
      type: 'CREATED',
      message: `Сделка создана из лида · ${conversionSourceLabel(current.source)}`,
      authorName,
      organizationId,
      now,
    });
    return { dealId, alreadyConverted: false };
  });
}

// ---- Live queries ----------------------------------------------------------

export function useRecordDatabase(): RecordDatabase {
  return useDatabase();
}

export function useLeadsList(): { leads: LeadListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<LeadListRow>(LEADS_LIST_SQL);
  return { leads: data, isLoading };
}

export function useLeadEditRow(leadId: string | null): { lead: LeadEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<LeadEditRow>(LEAD_EDIT_SQL, [leadId ?? ''], { perRecord: true });
  return { lead: data[0] ?? null, isLoading };
}

export function useContactOptions(): { contacts: ContactOptionRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ContactOptionRow>(CONTACT_OPTIONS_SQL);
  return { contacts: data, isLoading };
}

/** The signed-in user's organisation as synced into the local `User` table; null until it is there. */
export function useUserOrganization(userId: string | null): { organizationId: string | null } {
  const { data } = useLiveQuery<{ organizationId: string | null }>(USER_ORGANIZATION_SQL, [userId ?? ''], { perRecord: true });
  return { organizationId: textOf(data[0]?.organizationId) };
}

// ---- Open requests ---------------------------------------------------------

export type RecordTable = 'Lead' | 'Company' | 'Contact';

const EXISTS_SQL: Record<RecordTable, string> = {
  Lead: `SELECT id FROM "Lead" WHERE id = ?`,
  Company: `SELECT id FROM "Company" WHERE id = ?`,
  Contact: `SELECT id FROM "Contact" WHERE id = ?`,
};

/** Whether a record opened from elsewhere (palette, another tab) still exists. */
export async function recordExists(db: Pick<RecordTransaction, 'getOptional'>, table: RecordTable, id: string): Promise<boolean> {
  return (await db.getOptional<{ id: string }>(EXISTS_SQL[table], [id])) !== null;
}
