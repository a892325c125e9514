// The invoice screen's writes, each reporting its own failure.
import { INVALID_NUMBER_MESSAGE, parseUserNumber } from '../../kit/numbers';
import { withToast } from '../../kit/with-toast';
import { makeInvoiceNumber } from '../../../shared/invoice-values';
import {
  addInvoicePayment,
  deleteInvoiceItem,
  deleteInvoicePayment,
  insertInvoice,
  insertInvoiceItem,
  updateInvoiceFields,
  updateInvoiceItem,
  updateInvoiceStatus,
  type InvoiceDatabase,
  type InvoiceFields,
  type InvoiceItemPatch,
} from '../../../data/records/invoices';

export const PAYMENT_AMOUNT_MESSAGE = 'Сумма оплаты должна быть больше 0';
export const QUANTITY_MESSAGE = 'Количество: введите целое число';

/** The new invoice's id, or null when the insert failed. */
export async function createInvoice(db: InvoiceDatabase): Promise<string | null> {
  const id = crypto.randomUUID();
  const now = new Date();
  const written = await withToast(() => insertInvoice(db, { id, number: makeInvoiceNumber(now), now: now.toISOString() }), {
    success: 'Счёт создан',
  });
  return written === null ? null : id;
}

export async function saveInvoiceFields(db: InvoiceDatabase, id: string, fields: InvoiceFields): Promise<void> {
  await withToast(() => updateInvoiceFields(db, id, fields, new Date().toISOString()));
}

export const INVOICE_GONE_LINE_MESSAGE = 'Счёт удалён — позиция не добавлена';
export const INVOICE_GONE_PAYMENT_MESSAGE = 'Счёт удалён — оплата не записана';

export async function saveInvoiceStatus(db: InvoiceDatabase, id: string, status: string): Promise<void> {
  await withToast(() => updateInvoiceStatus(db, id, status, new Date().toISOString()));
}

/** True when written. */
export async function addLine(db: InvoiceDatabase, invoiceId: string, name: string, price: number): Promise<boolean> {
  const written = await withToast(() => insertInvoiceItem(db, { id: crypto.randomUUID(), invoiceId, name, price }), {
    vanished: INVOICE_GONE_LINE_MESSAGE,
  });
  return written !== null;
}

export async function patchLine(db: InvoiceDatabase, id: string, patch: InvoiceItemPatch): Promise<void> {
  await withToast(() => updateInvoiceItem(db, id, patch));
}

export async function deleteLine(db: InvoiceDatabase, id: string): Promise<void> {
  await withToast(() => deleteInvoiceItem(db, id));
}

export type AmountRead = { ok: true; amount: number } | { ok: false; message: string | null };

/**
 * The amount to record: an empty field pays what is left; a typed amount must be a number above 0.
 * A refusal without a message is the silent case of nothing left to pay.
 */
export function readPaymentAmount(text: string, left: number): AmountRead {
  // Signed, so that a negative amount gets the payment's own message below.
  const parsed = parseUserNumber(text, 'money', { signed: true });
  if (!parsed.ok) return { ok: false, message: parsed.message };
  if (parsed.value === null) return left > 0 ? { ok: true, amount: left } : { ok: false, message: null };
  if (parsed.value <= 0) return { ok: false, message: PAYMENT_AMOUNT_MESSAGE };
  return { ok: true, amount: parsed.value };
}

/** A price field: empty is 0; junk, negative and too large prices are refused. */
export function readPrice(text: string): { ok: true; price: number } | { ok: false; message: string } {
  const parsed = parseUserNumber(text, 'money');
  if (!parsed.ok) return { ok: false, message: `Цена: ${parsed.message.toLowerCase()}` };
  return { ok: true, price: parsed.value ?? 0 };
}

/** A quantity field: empty or 0 is 1; junk, fractions and negative counts are refused. */
export function readQuantity(text: string): { ok: true; quantity: number } | { ok: false; message: string } {
  // Signed, so that a negative count gets the line's own message below.
  const parsed = parseUserNumber(text, 'quantity', { signed: true });
  if (!parsed.ok) return { ok: false, message: parsed.message === INVALID_NUMBER_MESSAGE ? QUANTITY_MESSAGE : `Количество: ${parsed.message.toLowerCase()}` };
  if (parsed.value === null || parsed.value === 0) return { ok: true, quantity: 1 };
  if (!Number.isInteger(parsed.value) || parsed.value < 0) return { ok: false, message: QUANTITY_MESSAGE };
  return { ok: true, quantity: parsed.value };
}

/** True when the payment was written. */
export async function recordPayment(db: InvoiceDatabase, invoiceId: string, amount: number, note: string): Promise<boolean> {
  const trimmed = note.trim();
  const written = await withToast(
    () => addInvoicePayment(db, { id: crypto.randomUUID(), invoiceId, amount, note: trimmed === '' ? null : trimmed, now: new Date().toISOString() }),
    { success: 'Оплата записана', vanished: INVOICE_GONE_PAYMENT_MESSAGE },
  );
  return written !== null;
}

export async function removePayment(db: InvoiceDatabase, invoiceId: string, paymentId: string): Promise<void> {
  await withToast(() => deleteInvoicePayment(db, invoiceId, paymentId, new Date().toISOString()));
}
