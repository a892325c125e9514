import { describe, expect, it } from 'vitest';
import { autoMapCsvColumns, buildCsvRecords, normalizeCsvHeader } from '../csv-mapping';

describe('normalizeCsvHeader', () => {
  it.each([
    ['E-mail', 'email'],
    ['firstName', 'firstname'],
    ['  Название задачи!', 'названиезадачи'],
    ['Ёлка', 'лка'],
    ['ПРИОРИТЕТ (код)', 'приоритеткод'],
    ['Straße 1', 'strae1'],
    ['—', ''],
  ])('%j gives %j', (text, normalised) => {
    expect(normalizeCsvHeader(text)).toBe(normalised);
  });
});

describe('autoMapCsvColumns', () => {
  const fields = [
    { key: 'name', label: 'Имя' },
    { key: 'email', label: 'Email' },
    { key: 'phone', label: 'Телефон' },
  ];

  it('maps by key, by label, by containment, and never to an empty header', () => {
    expect(autoMapCsvColumns(['Имя', '', 'Email'], fields)).toEqual({ name: '0', email: '2', phone: '-1' });
    expect(autoMapCsvColumns(['NAME', 'E-mail адрес', 'Тел'], fields)).toEqual({ name: '0', email: '1', phone: '2' });
    expect(autoMapCsvColumns(['***', 'Рабочий телефон'], fields)).toEqual({ name: '-1', email: '-1', phone: '1' });
  });

  it('lets several fields take one column, the first in header order', () => {
    const twin = [
      { key: 'title', label: 'Название' },
      { key: 'name', label: 'Название сделки' },
    ];
    expect(autoMapCsvColumns(['x', 'Название', 'Название сделки'], twin)).toEqual({ title: '1', name: '1' });
  });
});

describe('buildCsvRecords', () => {
  it('gives every field, trimmed, empty when unmapped or beyond a short row', () => {
    const fields = [
      { key: 'title', label: 'Название' },
      { key: 'status', label: 'Статус' },
      { key: 'note', label: 'Заметка' },
    ];
    const rows = [['  Позвонить ', 'TODO', 'x'], ['Только название']];
    expect(buildCsvRecords(rows, fields, { title: '0', status: '1', note: '-1' })).toEqual([
      { title: 'Позвонить', status: 'TODO', note: '' },
      { title: 'Только название', status: '', note: '' },
    ]);
  });
});
