import { describe, expect, it } from 'vitest';
import { changedFields, okValues } from '../use-edit-form';

describe('changedFields', () => {
  type Fields = { name: string | null; phone: string | null; budget: number | null; assignees: string[] };
  const filled: Fields = { name: 'Ромашка', phone: '1', budget: 10, assignees: ['u1', 'u2'] };

  it.each<[string, Partial<Fields>, Partial<Fields>]>([
    ['nothing changed', {}, {}],
    ['one text', { phone: '2' }, { phone: '2' }],
    ['a text emptied to NULL', { name: null }, { name: null }],
    ['a number', { budget: 0 }, { budget: 0 }],
    ['the same list again', { assignees: ['u1', 'u2'] }, {}],
    ['a list reordered', { assignees: ['u2', 'u1'] }, { assignees: ['u2', 'u1'] }],
    ['a list emptied', { assignees: [] }, { assignees: [] }],
    ['two fields', { name: 'Лютик', budget: null }, { name: 'Лютик', budget: null }],
  ])('%s', (_case, change, changed) => {
    expect(changedFields(filled, { ...filled, ...change })).toEqual(changed);
  });

  it('gives every field when there is nothing to compare with', () => {
    expect(changedFields(null, filled)).toEqual(filled);
  });
});

describe('okValues', () => {
  it('answers the values of a form that reads, null of one that does not, reading it against the filled form', () => {
    const read = okValues((text: string, filled: string | null) =>
      text === '' ? { ok: false as const } : { ok: true as const, values: { name: text, asFilled: text === filled } },
    );
    expect(read('Ромашка', null)).toEqual({ name: 'Ромашка', asFilled: false });
    expect(read('Ромашка', 'Ромашка')).toEqual({ name: 'Ромашка', asFilled: true });
    expect(read('', null)).toBeNull();
  });
});
