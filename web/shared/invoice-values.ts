// Invoice statuses, totals and numbers: the rules that the list, the editor and
// the payment writes share. Amounts are compared in whole kopecks, so float sums
// such as 0.1 + 0.2 never leave an invoice one hair short of paid.

export const INVOICE_STATUSES = ['DRAFT', 'SENT', 'PARTIALLY_PAID', 'PAID', 'OVERDUE'] as const;
export type InvoiceStatus = (typeof INVOICE_STATUSES)[number];

export const INVOICE_STATUS_LABELS: Readonly<Record<InvoiceStatus, string>> = {
  DRAFT: 'Черновик',
  SENT: 'Отправлен',
  PARTIALLY_PAID: 'Частично оплачен',
  PAID: 'Оплачен',
  OVERDUE: 'Просрочен',
};

export const INVOICE_STATUS_CLASSES: Readonly<Record<InvoiceStatus, string>> = {
  DRAFT: 'text-muted-foreground',
  SENT: 'text-sky-500',
  PARTIALLY_PAID: 'text-amber-500',
  PAID: 'text-emerald-500',
  OVERDUE: 'text-rose-500',
};

function isInvoiceStatus(code: unknown): code is InvoiceStatus {
  return typeof code === 'string' && (INVOICE_STATUSES as readonly string[]).includes(code);
}

/** The label of a status code; NULL is DRAFT, an unknown code shows as itself. */
export function invoiceStatusLabel(code: string | null | undefined): string {
  const status = code ?? 'DRAFT';
  return isInvoiceStatus(status) ? INVOICE_STATUS_LABELS[status] : status;
}

export function invoiceStatusClass(code: string | null | undefined): string {
  const status = code ?? 'DRAFT';
  return isInvoiceStatus(status) ? INVOICE_STATUS_CLASSES[status] : 'text-muted-foreground';
}

/** An amount in whole kopecks; missing and non-finite amounts are 0. */
export function toKopecks(amount: number | null | undefined): number {
  return typeof amount === 'number' && Number.isFinite(amount) ? Math.round(amount * 100) : 0;
}

/** The status after a payment was added or removed. */
export function deriveInvoiceStatus(total: number, paid: number, current: string | null | undefined): string {
  const status = current ?? 'DRAFT';
  const totalK = toKopecks(total);
  const paidK = toKopecks(paid);
  if (status === 'DRAFT' && paidK === 0) return 'DRAFT';
  if (totalK > 0 && paidK >= totalK) return 'PAID';
  if (paidK > 0) return 'PARTIALLY_PAID';
  if (status === 'PAID' || status === 'PARTIALLY_PAID') return 'SENT';
  return status;
}

/**
 * The status that the current sums make of the stored one. A sent or partly paid invoice follows
 * its payments as they are now: payments recorded on two devices each stored the status of that
 * device's own sums, and together they may have paid it.
 */
export function currentInvoiceStatus(stored: string | null | undefined, total: number, paid: number): string {
  const status = stored ?? 'DRAFT';
  return status === 'SENT' || status === 'PARTIALLY_PAID' ? deriveInvoiceStatus(total, paid, status) : status;
}

export type InvoiceStatusRow = { status: string | null; dueDate: string | null; total: number; paid: number };

/** What the list shows: the current status, and OVERDUE once an unpaid invoice's due instant has passed. */
export function displayInvoiceStatus(row: InvoiceStatusRow, nowIso: string): string {
  const status = currentInvoiceStatus(row.status, row.total, row.paid);
  if (status !== 'PAID' && row.dueDate !== null && row.dueDate < nowIso) return 'OVERDUE';
  return status;
}

/** "СЧ-" + local year and month + "-" + four random digits; uniqueness is not checked. */
export function makeInvoiceNumber(now: Date = new Date(), random: () => number = Math.random): string {
  const year = String(now.getFullYear()).padStart(4, '0');
  const month = String(now.getMonth() + 1).padStart(2, '0');
  const serial = Math.min(9999, Math.floor(random() * 10000));
  return `СЧ-${year}${month}-${String(serial).padStart(4, '0')}`;
}

export type InvoiceLine = { quantity: number | null; price: number | null };
export type InvoicePaymentAmount = { amount: number | null };

/** Quantity times price, a missing quantity counting as 1 and a missing price as 0. */
export function invoiceLineSum(line: InvoiceLine): number {
  const quantity = typeof line.quantity === 'number' && Number.isFinite(line.quantity) ? line.quantity : 1;
  const price = typeof line.price === 'number' && Number.isFinite(line.price) ? line.price : 0;
  return quantity * price;
}

/** `left` is NaN when a sum is past what a number holds: nothing is known to be left, nothing settled. */
export type InvoiceTotals = { total: number; paid: number; left: number };

export function invoiceTotals(lines: readonly InvoiceLine[], payments: readonly InvoicePaymentAmount[]): InvoiceTotals {
  const total = lines.reduce((sum, line) => sum + invoiceLineSum(line), 0);
  const paid = payments.reduce((sum, payment) => sum + (typeof payment.amount === 'number' && Number.isFinite(payment.amount) ? payment.amount : 0), 0);
  const leftKopecks = toKopecks(total) - toKopecks(paid);
  const known = Number.isFinite(total) && Number.isFinite(paid) && Number.isFinite(leftKopecks);
  const left = known ? Math.max(0, leftKopecks) / 100 : Number.NaN;
  return { total, paid, left };
}
