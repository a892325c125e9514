// Custom deal fields: their definitions (CustomFieldDef rows of entity DEAL) and the
// helpers that read and write the values a deal keeps in its customFields JSON.
import { CUSTOM_FIELD_TYPES, type CustomFieldType } from '../../shared/deal-codes';
import { useLiveQuery } from '../org-database';
import type { SqlExecutor } from '../database/sql-chunks';

export type CustomFieldDefRow = {
  id: string;
  fieldKey: string | null;
  label: string | null;
  type: string | null;
  options: string | null;
  order: number | null;
};

export const CUSTOM_FIELD_DEFS_SQL = `SELECT id, fieldKey, label, type, options, "order" FROM "CustomFieldDef"
WHERE entity = 'DEAL' ORDER BY "order" ASC, createdAt ASC`;

export function useCustomFieldDefs(): { definitions: CustomFieldDefRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CustomFieldDefRow>(CUSTOM_FIELD_DEFS_SQL);
  return { definitions: data, isLoading };
}

export function isCustomFieldType(type: unknown): type is CustomFieldType {
  return typeof type === 'string' && (CUSTOM_FIELD_TYPES as string[]).includes(type);
}

/** Options of a SELECT field: the text split at ",", pieces trimmed, empty ones dropped. */
export function parseFieldOptions(text: string | null | undefined): string[] {
  if (!text) return [];
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function randomSuffix(length: number): string {
  let out = '';
  while (out.length < length) {
    // 252 is the largest multiple of 36 below 256; dropping bytes above it keeps the characters uniform.
    for (const byte of crypto.getRandomValues(new Uint8Array(length))) {
      if (byte < 252 && out.length < length) out += BASE36[byte % 36];
    }
  }
  return out;
}

/** The storage key of a new field: the label's ASCII letters and digits joined by "_", and four random characters. */
export function generateFieldKey(label: string): string {
  const base =
    label
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '_')
      .replace(/^_+|_+$/g, '') || 'field';
  return `${base}_${randomSuffix(4)}`;
}

/** The stored values: the JSON object of the text, else no values (text that is not JSON never throws). */
export function readCustomFields(stored: string | null | undefined): Record<string, unknown> {
  if (!stored) return {};
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return {};
  }
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

/**
 * Whether a checkbox field's value is ticked: JSON true, 1, or the texts "true" and "1". Values written
 * elsewhere as false, 0, "false" or "0" (and anything else) are not; reading and writing use this one rule.
 */
export function checkboxValue(value: unknown): boolean {
  if (typeof value === 'boolean') return value;
  if (typeof value === 'number') return value === 1;
  if (typeof value === 'string') return ['true', '1'].includes(value.trim().toLowerCase());
  return false;
}

/** A form's value of one field: text, or a flag for a checkbox. */
export type CustomFieldValue = string | boolean | number | null | undefined;

/**
 * The JSON to store for the current definitions, in their order. Unchecked boxes, empty texts
 * and numbers that do not read as finite numbers leave no key; keys of deleted fields are dropped.
 */
export function writeCustomFields(
  definitions: readonly Pick<CustomFieldDefRow, 'fieldKey' | 'type'>[],
  values: Readonly<Record<string, CustomFieldValue>>,
): string {
  const out: Record<string, unknown> = {};
  for (const definition of definitions) {
    const key = definition.fieldKey;
    if (!key || !Object.hasOwn(values, key)) continue;
    const value = values[key];
    if (definition.type === 'CHECKBOX') {
      if (checkboxValue(value)) out[key] = true;
    } else if (definition.type === 'NUMBER') {
      if (value === '' || value === null || value === undefined) continue;
      const number = typeof value === 'number' ? value : numberOfText(String(value));
      if (number !== null && Number.isFinite(number)) out[key] = number;
    } else if (typeof value === 'string' && value !== '') {
      out[key] = value;
    }
  }
  return JSON.stringify(out);
}

// A number input gives "" or a plain decimal; anything else is no number.
function numberOfText(text: string): number | null {
  const trimmed = text.trim();
  return trimmed === '' ? null : Number(trimmed);
}

// ---- Definition writes -----------------------------------------------------

export type NewCustomField = {
  id: string;
  label: string;
  type: CustomFieldType;
  options: string | null;
  organizationId: string;
  now: string;
};

/** Appends a definition; its order is the number of definitions already stored. */
export async function insertCustomFieldDef(db: SqlExecutor, field: NewCustomField): Promise<void> {
  await db.execute(
    `INSERT INTO "CustomFieldDef" (id, entity, fieldKey, label, type, options, "order", organizationId, createdAt)
     VALUES (?, 'DEAL', ?, ?, ?, ?, (SELECT COUNT(*) FROM "CustomFieldDef" WHERE entity = 'DEAL'), ?, ?)`,
    [field.id, generateFieldKey(field.label), field.label, field.type, field.options, field.organizationId, field.now],
  );
}

export async function deleteCustomFieldDef(db: SqlExecutor, id: string): Promise<void> {
  await db.execute(`DELETE FROM "CustomFieldDef" WHERE id = ?`, [id]);
}
