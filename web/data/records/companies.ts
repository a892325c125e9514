// Companies: the table, the edit dialog, and the company panel's contacts, deals and projects.
import { COMPANIES_LIST_SQL } from './record-lists-sql';
import { useLiveQuery } from '../org-database';
import { patchRow, type PatchColumns } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';
import { executeInChunks, insertInChunks, type ImportOptions } from '../database/sql-chunks';
import { RECORD_BULK_CHUNK, type RecordDatabase, type RecordTransaction } from './leads';

export type CompanyListRow = {
  id: string;
  name: string | null;
  industry: string | null;
  phone: string | null;
  website: string | null;
  address: string | null;
  organizationId: string | null;
  contacts: number;
};

export { COMPANIES_LIST_SQL };

export type CompanyEditRow = {
  id: string;
  name: string | null;
  industry: string | null;
  website: string | null;
  phone: string | null;
  address: string | null;
};

/** A company as a choice of the selects that link a record to a company: all of them, by name. */
export type CompanyOption = { id: string; name: string | null };

export const COMPANY_OPTIONS_SQL = `SELECT id, name FROM "Company" ORDER BY name COLLATE NOCASE ASC`;

export const COMPANY_EDIT_SQL = `SELECT id, name, industry, website, phone, address FROM "Company" WHERE id = ?`;

export type CompanyContactRow = {
  id: string;
  firstName: string | null;
  lastName: string | null;
  email: string | null;
  phone: string | null;
  position: string | null;
};

export const COMPANY_CONTACTS_SQL = `SELECT id, firstName, lastName, email, phone, position FROM "Contact"
WHERE companyId = ? ORDER BY firstName COLLATE NOCASE ASC`;

export type LinkedDealRow = {
  id: string;
  title: string | null;
  budget: number | null;
  budgetCurrency: string | null;
  closedAt: string | null;
  stageName: string | null;
};

export const COMPANY_DEALS_SQL = `SELECT d.id, d.title, d.budget, d.budgetCurrency, d.closedAt, s.name AS stageName
FROM "Deal" d LEFT JOIN "Stage" s ON s.id = d.stageId
WHERE d.companyId = ? ORDER BY d.updatedAt DESC`;

export type CompanyProjectRow = { id: string; name: string | null; status: string | null; progress: number | null };

export const COMPANY_PROJECTS_SQL = `SELECT id, name, status, progress FROM "Project" WHERE companyId = ? ORDER BY createdAt DESC`;

// ---- Writes ----------------------------------------------------------------

export type CompanyFields = {
  name: string;
  industry: string | null;
  website: string | null;
  phone: string | null;
  address: string | null;
};

export async function insertCompany(db: RecordTransaction, company: { id: string; name: string; now: string }): Promise<void> {
  await db.execute(`INSERT INTO "Company" (id, name, createdAt, updatedAt) VALUES (?, ?, ?, ?)`, [
    company.id,
    company.name,
    company.now,
    company.now,
  ]);
}

const COMPANY_COLUMNS: PatchColumns<CompanyFields> = {
  name: ['name'],
  industry: ['industry'],
  website: ['website'],
  phone: ['phone'],
  address: ['address'],
};

/** Writes the fields the dialog changed; ROW_GONE when the company no longer exists (nothing written). */
export function updateCompany(db: RecordDatabase, id: string, patch: Partial<CompanyFields>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'Company', id, patch, COMPANY_COLUMNS, now);
}

export async function deleteCompany(db: RecordTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Company" WHERE id = ?`, [id]);
}

export async function bulkDeleteCompanies(db: RecordDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Company" WHERE id IN (?…)`, ids, RECORD_BULK_CHUNK));
}

/** Records with a name, in file order, in one transaction; resolves to the number inserted. */
export async function insertImportedCompanies(
  db: RecordDatabase,
  rows: readonly CompanyFields[],
  now: string,
  { newId = () => crypto.randomUUID(), onProgress }: ImportOptions = {},
): Promise<number> {
  const kept = rows.filter((row) => row.name.trim() !== '');
  if (kept.length === 0) return 0;
  await db.writeTransaction((tx) =>
    insertInChunks(
      tx,
      `INSERT INTO "Company" (id, name, industry, phone, website, address, createdAt, updatedAt) VALUES`,
      '(?, ?, ?, ?, ?, ?, ?, ?)',
      kept.map((row) => [newId(), row.name, row.industry, row.phone, row.website, row.address, now, now]),
      onProgress,
    ),
  );
  return kept.length;
}

// ---- Live queries ----------------------------------------------------------

export function useCompaniesList(): { companies: CompanyListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CompanyListRow>(COMPANIES_LIST_SQL);
  return { companies: data, isLoading };
}

export function useCompanyOptions(): { companies: CompanyOption[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CompanyOption>(COMPANY_OPTIONS_SQL);
  return { companies: data, isLoading };
}

export function useCompanyEditRow(companyId: string | null): { company: CompanyEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CompanyEditRow>(COMPANY_EDIT_SQL, [companyId ?? ''], { perRecord: true });
  return { company: data[0] ?? null, isLoading };
}

export function useCompanyContacts(companyId: string): { contacts: CompanyContactRow[] } {
  return { contacts: useLiveQuery<CompanyContactRow>(COMPANY_CONTACTS_SQL, [companyId], { perRecord: true }).data };
}

export function useCompanyDeals(companyId: string): { deals: LinkedDealRow[] } {
  return { deals: useLiveQuery<LinkedDealRow>(COMPANY_DEALS_SQL, [companyId], { perRecord: true }).data };
}

export function useCompanyProjects(companyId: string): { projects: CompanyProjectRow[] } {
  return { projects: useLiveQuery<CompanyProjectRow>(COMPANY_PROJECTS_SQL, [companyId], { perRecord: true }).data };
}
