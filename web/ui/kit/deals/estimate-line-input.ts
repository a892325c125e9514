// Reading the estimate's input row: a whole quantity of at least 1, and a price.
import { parseUserNumber } from '../numbers';

export type LineNumbers = { ok: true; quantity: number; price: number } | { ok: false; message: string };

/** Quantity rounded half up, never below 1 (empty gives 1); price as typed, empty gives 0. */
export function readEstimateLine(quantityText: string, priceText: string): LineNumbers {
  // Below 1 reads as 1 and a negative price is kept as typed, so both take signed numbers.
  const quantity = parseUserNumber(quantityText, 'quantity', { signed: true });
  if (!quantity.ok) return { ok: false, message: `Кол-во: ${quantity.message.toLowerCase()}` };
  const price = parseUserNumber(priceText, 'money', { signed: true });
  if (!price.ok) return { ok: false, message: `Цена: ${price.message.toLowerCase()}` };
  const rounded = quantity.value === null ? 1 : Math.floor(quantity.value + 0.5);
  return { ok: true, quantity: rounded < 1 ? 1 : rounded, price: price.value ?? 0 };
}
