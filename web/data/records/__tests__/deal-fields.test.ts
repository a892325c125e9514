import { beforeEach, describe, expect, it } from 'vitest';
import {
  CUSTOM_FIELD_DEFS_SQL,
  checkboxValue,
  deleteCustomFieldDef,
  generateFieldKey,
  insertCustomFieldDef,
  parseFieldOptions,
  readCustomFields,
  writeCustomFields,
  type CustomFieldDefRow,
} from '../deal-fields';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

describe('generateFieldKey', () => {
  it.each([
    ['Lead Source 2', 'lead_source_2'],
    ['Источник лида', 'field'],
    ['  --Бюджет (USD)--  ', 'usd'],
    ['a__b..c', 'a_b_c'],
    ['', 'field'],
    ['ROI%', 'roi'],
  ])('%j gives %s and four base-36 characters', (label, base) => {
    const key = generateFieldKey(label);
    expect(key).toMatch(new RegExp(`^${base}_[0-9a-z]{4}$`));
  });

  it('draws the suffix anew each time', () => {
    const keys = new Set(Array.from({ length: 20 }, () => generateFieldKey('x')));
    expect(keys.size).toBeGreaterThan(1);
  });
});

describe('parseFieldOptions', () => {
  it.each<[string | null | undefined, string[]]>([
    [null, []],
    [undefined, []],
    ['', []],
    ['Сайт, Реклама, Реферал', ['Сайт', 'Реклама', 'Реферал']],
    [' a ,, ,b,', ['a', 'b']],
    ['one', ['one']],
  ])('%j', (text, options) => {
    expect(parseFieldOptions(text)).toEqual(options);
  });
});

describe('readCustomFields', () => {
  it.each<[string | null, unknown]>([
    [null, {}],
    ['', {}],
    ['not json', {}],
    ['42', {}],
    ['"text"', {}],
    ['null', {}],
    ['{"a":1,"b":"x","c":true}', { a: 1, b: 'x', c: true }],
    ['[1,2]', [1, 2]],
  ])('%j', (stored, values) => {
    expect(readCustomFields(stored)).toEqual(values);
  });
});

describe('writeCustomFields', () => {
  const defs: Pick<CustomFieldDefRow, 'fieldKey' | 'type'>[] = [
    { fieldKey: 'source', type: 'TEXT' },
    { fieldKey: 'size', type: 'NUMBER' },
    { fieldKey: 'due', type: 'DATE' },
    { fieldKey: 'kind', type: 'SELECT' },
    { fieldKey: 'vip', type: 'CHECKBOX' },
  ];

  it.each<[string, Record<string, string | boolean | number>, string]>([
    ['nothing set', {}, '{}'],
    ['every type', { vip: true, kind: 'Сайт', due: '2025-03-05', size: '12.5', source: 'Реклама' },
      '{"source":"Реклама","size":12.5,"due":"2025-03-05","kind":"Сайт","vip":true}'],
    ['zero is a number', { size: '0' }, '{"size":0}'],
    ['an unchecked box and emptied texts leave no key', { vip: false, source: '', size: '', due: '' }, '{}'],
    ['keys of deleted fields are dropped', { gone: 'x', source: 'a' }, '{"source":"a"}'],
    ['a number field holding no number is dropped', { size: 'abc' }, '{}'],
    ['a number already read stays', { size: 7 }, '{"size":7}'],
  ])('%s', (_case, values, json) => {
    expect(writeCustomFields(defs, values)).toBe(json);
  });
});

describe('checkboxValue', () => {
  it.each<[unknown, boolean]>([
    [true, true],
    ['true', true],
    [' TRUE ', true],
    [1, true],
    ['1', true],
    [false, false],
    ['false', false],
    ['0', false],
    [0, false],
    [2, false],
    ['', false],
    ['yes', false],
    [null, false],
    [undefined, false],
    [{}, false],
  ])('%j is ticked: %s', (value, ticked) => {
    expect(checkboxValue(value)).toBe(ticked);
  });

  it.each<[unknown, string]>([
    ['false', '{}'],
    ['0', '{}'],
    [0, '{}'],
    [1, '{"vip":true}'],
    ['1', '{"vip":true}'],
    ['true', '{"vip":true}'],
  ])('a stored %j is written back by the same rule as %s', (value, json) => {
    expect(writeCustomFields([{ fieldKey: 'vip', type: 'CHECKBOX' }], { vip: value as string | number })).toBe(json);
  });
});

describe('custom field definitions', () => {
  let db: MemoryDatabase;
  beforeEach(async () => {
    db = await openMemoryDatabase();
  });

  const add = (id: string, label: string, now: string, type: 'TEXT' | 'SELECT' = 'TEXT', options: string | null = null) =>
    insertCustomFieldDef(db, { id, label, type, options, organizationId: 'org', now });

  it('appends in order, then lists equal orders by creation time', async () => {
    await add('f1', 'Источник', '2026-01-01T00:00:00.000Z', 'SELECT', 'Сайт, Реклама');
    await add('f2', 'Score', '2026-01-02T00:00:00.000Z');
    await deleteCustomFieldDef(db, 'f1');
    await add('f3', 'Region', '2026-01-03T00:00:00.000Z');
    await add('f0', 'Early', '2025-12-31T00:00:00.000Z');
    const rows = await db.getAll<CustomFieldDefRow>(CUSTOM_FIELD_DEFS_SQL);
    expect(rows.map((row) => [row.id, row.order])).toEqual([
      ['f2', 1],
      ['f3', 1],
      ['f0', 2],
    ]);
    const stored = await db.getAll<Record<string, unknown>>(`SELECT entity, fieldKey, organizationId FROM "CustomFieldDef" WHERE id = 'f2'`);
    expect(stored[0]).toMatchObject({ entity: 'DEAL', organizationId: 'org' });
    expect(stored[0].fieldKey).toMatch(/^score_[0-9a-z]{4}$/);
  });

  it('lists only deal fields', async () => {
    await db.execute(`INSERT INTO "CustomFieldDef" (id, entity, label, "order") VALUES ('c1', 'CONTACT', 'x', 0)`);
    await add('f1', 'Источник', '2026-01-01T00:00:00.000Z');
    expect((await db.getAll<CustomFieldDefRow>(CUSTOM_FIELD_DEFS_SQL)).map((row) => row.id)).toEqual(['f1']);
  });
});
