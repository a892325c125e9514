// Invoices with their lines and payments. A payment and the status it leads to are
// one transaction, and the status is derived from the sums stored at that moment.
import { deriveInvoiceStatus } from '../../shared/invoice-values';
import { ROW_GONE, type RowGone } from '../../shared/row-gone';
import { searchPatterns } from '../../shared/search-patterns';
import { INVOICES_LIST_SQL } from './invoices-sql';
import { useDatabase, useLiveQuery } from '../org-database';

export type InvoiceTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
};

export type InvoiceDatabase = InvoiceTransaction & {
  writeTransaction: <Result>(callback: (tx: InvoiceTransaction) => Promise<Result>) => Promise<Result>;
};

// ---- Reads -----------------------------------------------------------------

export type InvoiceListRow = {
  id: string;
  number: string | null;
  status: string | null;
  issueDate: string | null;
  dueDate: string | null;
  companyName: string | null;
  total: number;
  paid: number;
};

export { INVOICES_LIST_SQL };

export function invoiceSearchParameters(search: string): unknown[] {
  return [search, ...searchPatterns(search)];
}

export type InvoiceRow = {
  id: string;
  number: string | null;
  status: string | null;
  issueDate: string | null;
  dueDate: string | null;
  notes: string | null;
  companyId: string | null;
};

export const INVOICE_SQL = `SELECT id, number, status, issueDate, dueDate, notes, companyId FROM "Invoice" WHERE id = ?`;

export type InvoiceItemRow = { id: string; name: string | null; quantity: number | null; price: number | null };

// No ORDER BY: the table's own order is the order in which the lines were stored locally.
export const INVOICE_ITEMS_SQL = `SELECT id, name, quantity, price FROM "InvoiceItem" WHERE invoiceId = ?`;

export type InvoicePaymentRow = { id: string; amount: number | null; paidAt: string | null; note: string | null };

export const INVOICE_PAYMENTS_SQL = `SELECT id, amount, paidAt, note FROM "InvoicePayment" WHERE invoiceId = ? ORDER BY paidAt DESC`;

export type CatalogOption = { id: string; name: string | null; price: number | null };

export const CATALOG_OPTIONS_SQL = `SELECT id, name, price FROM "ServiceItem" ORDER BY name COLLATE NOCASE`;

// ---- Writes ----------------------------------------------------------------

export async function insertInvoice(db: InvoiceTransaction, invoice: { id: string; number: string; now: string }): Promise<void> {
  await db.execute(
    `INSERT INTO "Invoice" (id, number, status, issueDate, recurring, createdAt, updatedAt) VALUES (?, ?, 'DRAFT', ?, 0, ?, ?)`,
    [invoice.id, invoice.number, invoice.now, invoice.now, invoice.now],
  );
}

export type InvoiceFields = Partial<{
  number: string;
  companyId: string | null;
  issueDate: string | null;
  dueDate: string | null;
  notes: string | null;
  status: string;
}>;

// The columns a field save may set; the statement is built from this list only.
const FIELD_COLUMNS = ['number', 'companyId', 'issueDate', 'dueDate', 'notes', 'status'] as const;

export async function updateInvoiceFields(db: InvoiceTransaction, id: string, fields: InvoiceFields, now: string): Promise<void> {
  const columns = FIELD_COLUMNS.filter((column) => column in fields);
  if (columns.length === 0) return;
  await db.execute(`UPDATE "Invoice" SET ${columns.map((column) => `${column} = ?`).join(', ')}, updatedAt = ? WHERE id = ?`, [
    ...columns.map((column) => fields[column]),
    now,
    id,
  ]);
}

const INVOICE_EXISTS_SQL = `SELECT id FROM "Invoice" WHERE id = ?`;

/** A line of an invoice deleted meanwhile is not written: no orphan line. */
export async function insertInvoiceItem(
  db: InvoiceDatabase,
  item: { id: string; invoiceId: string; name: string; price: number },
): Promise<void | RowGone> {
  return db.writeTransaction(async (tx) => {
    if (!(await tx.getOptional(INVOICE_EXISTS_SQL, [item.invoiceId]))) return ROW_GONE;
    await tx.execute(`INSERT INTO "InvoiceItem" (id, name, quantity, price, invoiceId) VALUES (?, ?, 1, ?, ?)`, [
      item.id,
      item.name,
      item.price,
      item.invoiceId,
    ]);
  });
}

export type InvoiceItemPatch = { quantity: number } | { price: number };

/** Writes only the column the user changed, so a quantity edit never writes back a price read earlier. */
export async function updateInvoiceItem(db: InvoiceTransaction, id: string, patch: InvoiceItemPatch): Promise<void> {
  if ('quantity' in patch) await db.execute(`UPDATE "InvoiceItem" SET quantity = ? WHERE id = ?`, [patch.quantity, id]);
  else await db.execute(`UPDATE "InvoiceItem" SET price = ? WHERE id = ?`, [patch.price, id]);
}

export async function deleteInvoiceItem(db: InvoiceTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "InvoiceItem" WHERE id = ?`, [id]);
}

type Sums = { total: number | null; paid: number | null; status: string | null };

// The same sums as the list and the editor: a line without a quantity counts once.
const SUMS_SQL = `SELECT
  (SELECT SUM(COALESCE(quantity, 1) * COALESCE(price, 0)) FROM "InvoiceItem" WHERE invoiceId = ?) AS total,
  (SELECT SUM(COALESCE(amount, 0)) FROM "InvoicePayment" WHERE invoiceId = ?) AS paid,
  status
FROM "Invoice" WHERE id = ?`;

async function restatus(tx: InvoiceTransaction, invoiceId: string, now: string): Promise<string | null> {
  const sums = await tx.getOptional<Sums>(SUMS_SQL, [invoiceId, invoiceId, invoiceId]);
  if (!sums) return null;
  const status = deriveInvoiceStatus(sums.total ?? 0, sums.paid ?? 0, sums.status ?? 'DRAFT');
  await tx.execute(`UPDATE "Invoice" SET status = ?, updatedAt = ? WHERE id = ?`, [status, now, invoiceId]);
  return status;
}

/** A status picked in the editor is stored as picked; it stays until the next payment change. */
export async function updateInvoiceStatus(db: InvoiceDatabase, id: string, picked: string, now: string): Promise<string | RowGone> {
  return db.writeTransaction(async (tx) => {
    if (!(await tx.getOptional(INVOICE_EXISTS_SQL, [id]))) return ROW_GONE;
    await tx.execute(`UPDATE "Invoice" SET status = ?, updatedAt = ? WHERE id = ?`, [picked, now, id]);
    return picked;
  });
}

export type NewPayment = { id: string; invoiceId: string; amount: number; note: string | null; now: string };

/** The invoice's new status; a payment on an invoice deleted meanwhile is not written. */
export async function addInvoicePayment(db: InvoiceDatabase, payment: NewPayment): Promise<string | null | RowGone> {
  return db.writeTransaction(async (tx) => {
    if (!(await tx.getOptional(INVOICE_EXISTS_SQL, [payment.invoiceId]))) return ROW_GONE;
    await tx.execute(`INSERT INTO "InvoicePayment" (id, amount, paidAt, note, invoiceId) VALUES (?, ?, ?, ?, ?)`, [
      payment.id,
      payment.amount,
      payment.now,
      payment.note,
      payment.invoiceId,
    ]);
    return restatus(tx, payment.invoiceId, payment.now);
  });
}

export async function deleteInvoicePayment(db: InvoiceDatabase, invoiceId: string, paymentId: string, now: string): Promise<string | null> {
  return db.writeTransaction(async (tx) => {
    await tx.execute(`DELETE FROM "InvoicePayment" WHERE id = ?`, [paymentId]);
    return restatus(tx, invoiceId, now);
  });
}

// ---- Live queries ----------------------------------------------------------

export function useInvoiceDatabase(): InvoiceDatabase {
  return useDatabase();
}

export function useInvoicesList(search: string): { invoices: InvoiceListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<InvoiceListRow>(INVOICES_LIST_SQL, invoiceSearchParameters(search));
  return { invoices: data, isLoading };
}

export function useInvoice(invoiceId: string): { invoice: InvoiceRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<InvoiceRow>(INVOICE_SQL, [invoiceId], { perRecord: true });
  return { invoice: data[0] ?? null, isLoading };
}

export function useInvoiceItems(invoiceId: string): { items: InvoiceItemRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<InvoiceItemRow>(INVOICE_ITEMS_SQL, [invoiceId], { perRecord: true });
  return { items: data, isLoading };
}

export function useInvoicePayments(invoiceId: string): { payments: InvoicePaymentRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<InvoicePaymentRow>(INVOICE_PAYMENTS_SQL, [invoiceId], { perRecord: true });
  return { payments: data, isLoading };
}

export function useCatalogOptions(): { catalog: CatalogOption[] } {
  return { catalog: useLiveQuery<CatalogOption>(CATALOG_OPTIONS_SQL).data };
}
