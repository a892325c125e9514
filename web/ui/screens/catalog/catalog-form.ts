import { parseUserNumber, readFormNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';
import type { CatalogItemEditRow, CatalogItemValues } from '../../../data/records/catalog';
import type { FieldSources } from '../../kit/use-edit-form';

export type CatalogForm = { name: string; sku: string; unit: string; price: string };

/** The form fields each stored value is read from. */
export const CATALOG_FORM_SOURCES: FieldSources<CatalogForm, CatalogItemValues> = { name: ['name'], sku: ['sku'], unit: ['unit'], price: ['price'] };

export const EMPTY_CATALOG_FORM: CatalogForm = { name: '', sku: '', unit: '', price: '0' };

export function catalogFormFromRow(row: CatalogItemEditRow | null): CatalogForm {
  if (!row) return EMPTY_CATALOG_FORM;
  return {
    name: row.name ?? '',
    sku: row.sku ?? '',
    unit: row.unit ?? '',
    price: typeof row.price === 'number' && Number.isFinite(row.price) ? plainNumberText(row.price) : '0',
  };
}

const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());

/** The stored values; an empty price is 0, a typed price that is no number is refused; one left as `filled` shows it is the stored price. */
export function catalogFormValues(form: CatalogForm, filled: CatalogForm | null = null): { ok: true; values: CatalogItemValues } | { ok: false; message: string } {
  const price = readFormNumber(form.price, filled?.price, (text) => parseUserNumber(text, 'money', { signed: true }));
  if (!price.ok) return { ok: false, message: `Цена: ${price.message.toLowerCase()}` };
  return {
    ok: true,
    values: { name: form.name.trim(), sku: trimmedOrNull(form.sku), unit: trimmedOrNull(form.unit), price: price.value ?? 0 },
  };
}
