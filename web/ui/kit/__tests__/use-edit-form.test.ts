import { describe, expect, it } from 'vitest';
import { changedBySource, changedFields, okValues } from '../use-edit-form';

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

describe('changedBySource', () => {
  type Form = { name: string; due: string; budget: string; tags: string[] };
  type Values = { title: string; dueDate: string | null; budget: number; tagList: string; summary: string };
  const SOURCES = { title: ['name'], dueDate: ['due'], budget: ['budget'], tagList: ['tags'], summary: ['name', 'budget'] } as const;
  // Filled from a row whose required name is blank: that form reads back as nothing to compare with.
  const filled: Form = { name: '', due: '2026-03-01', budget: '10', tags: ['a'] };
  const valuesOf = (form: Form): Values => ({
    title: form.name.trim(),
    dueDate: form.due === '' ? null : form.due,
    budget: Number(form.budget),
    tagList: form.tags.join(','),
    summary: `${form.name}:${form.budget}`,
  });

  it.each<[string, Partial<Form>, Partial<Values>]>([
    ['only the blank name mended', { name: 'Сайт' }, { title: 'Сайт', summary: 'Сайт:10' }],
    ['a field typed back to what it was filled with', { name: 'Сайт', due: '2026-03-01' }, { title: 'Сайт', summary: 'Сайт:10' }],
    ['a date cleared', { name: 'Сайт', due: '' }, { title: 'Сайт', dueDate: null, summary: 'Сайт:10' }],
    ['a value read from two fields, one of them changed', { budget: '20' }, { budget: 20, summary: ':20' }],
    ['the same list again', { tags: ['a'] }, {}],
    ['a list changed', { tags: ['a', 'b'] }, { tagList: 'a,b' }],
    ['nothing', {}, {}],
  ])('%s', (_case, change, changed) => {
    const form = { ...filled, ...change };
    expect(changedBySource(filled, form, valuesOf(form), SOURCES)).toEqual(changed);
  });
});
