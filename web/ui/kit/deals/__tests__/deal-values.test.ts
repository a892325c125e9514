import { describe, expect, it } from 'vitest';
import type { CustomFieldDefRow } from '../../../../data/records/deal-fields';
import type { DealEditRow } from '../../../../data/records/deal-edit';
import { useTimeZone } from '../../__tests__/time-zone';
import { NONE_VALUE } from '../../none-value';
import { fieldTypeDescription } from '../custom-fields-dialog';
import { teamActivityLine } from '../deal-activity-dialog';
import { dealActivityTypeMeta, formatActivityTime } from '../deal-activity-types';
import { customChecked, customFieldChanges, dealFormFields, dealFormFromRow, newDealForm, type DealEditForm } from '../deal-edit-form';
import { contactOptionLabel } from '../../contacts/contact-select';
import { readEstimateLine } from '../estimate-line-input';
import { estimateHeading } from '../deal-estimate-box';

const defs: CustomFieldDefRow[] = [
  { id: '1', fieldKey: 'src', label: 'Источник', type: 'TEXT', options: null, order: 0 },
  { id: '2', fieldKey: 'size', label: 'Размер', type: 'NUMBER', options: null, order: 1 },
  { id: '3', fieldKey: 'vip', label: 'VIP', type: 'CHECKBOX', options: null, order: 2 },
];

const form = (change: Partial<DealEditForm>): DealEditForm => ({ ...newDealForm('s1'), title: 'Сделка', ...change });

describe('reading the deal form', () => {
  it.each<[string, string, number | null]>([
    ['whole', '150', 150],
    ['blanks around', '  250.5  ', 250.5],
    ['grouped with a space', '1 500', 1500],
    ['grouped with a no-break space', '1\u00a0500', 1500],
    ['decimal comma', '1,5', 1.5],
    ['empty', '', null],
    ['blank', '   ', null],
  ])('budget %s', (_case, budget, stored) => {
    const result = dealFormFields(form({ budget, currency: 'EUR' }), defs);
    expect(result).toMatchObject({ ok: true, fields: { budget: stored, budgetCurrency: 'EUR' } });
  });

  it.each(['abc', '12abc', '1.2.3', 'Infinity', '1e400'])('refuses the budget %j with a message', (budget) => {
    expect(dealFormFields(form({ budget }), defs)).toEqual({ ok: false, message: 'Бюджет: введите число' });
  });

  it.each([
    ['-1', 'Бюджет: введите число не меньше 0'],
    ['1 000 000 000 001', 'Бюджет: введите число не больше 1\u00a0000\u00a0000\u00a0000\u00a0000'],
  ])('refuses the budget %j past its bounds', (budget, message) => {
    expect(dealFormFields(form({ budget }), defs)).toEqual({ ok: false, message });
  });

  it('trims texts, turns the sentinels into NULL and stores the close date at UTC midnight', () => {
    const result = dealFormFields(
      form({ title: '  Поставка ', description: '  ', comment: ' утром ', companyId: NONE_VALUE, contactId: 'ct1', expectedClose: '2025-03-05' }),
      defs,
    );
    expect(result).toEqual({
      ok: true,
      fields: {
        title: 'Поставка', budget: null, budgetCurrency: 'RUB', companyId: null, contactId: 'ct1', description: null, comment: 'утром',
        customFields: '{}', expectedCloseAt: '2025-03-05T00:00:00.000Z',
      },
    });
  });

  it('stores custom values by the current definitions and refuses a number field that is no number', () => {
    const custom = { src: 'Сайт', size: '1 200', vip: true, gone: 'x' };
    expect(dealFormFields(form({ custom }), defs)).toMatchObject({ ok: true, fields: { customFields: '{"src":"Сайт","size":1200,"vip":true}' } });
    expect(dealFormFields(form({ custom: { size: '0' } }), defs)).toMatchObject({ fields: { customFields: '{"size":0}' } });
    expect(dealFormFields(form({ custom: { size: 'x' } }), defs)).toEqual({ ok: false, message: 'Размер: введите число' });
  });
});

describe('customFieldChanges', () => {
  it.each<[string, string | null, string, Record<string, unknown>]>([
    ['nothing changed', '{"src":"Сайт","size":1}', '{"src":"Сайт","size":1}', {}],
    ['a text changed', '{"src":"Сайт"}', '{"src":"Реклама"}', { src: 'Реклама' }],
    ['a box unticked', '{"vip":true}', '{}', { vip: undefined }],
    ['a number set', '{}', '{"size":0}', { size: 0 }],
    ['nothing to compare with', null, '{"src":"Сайт"}', { src: 'Сайт', size: undefined, vip: undefined }],
  ])('%s', (_case, filled, current, changes) => {
    expect(customFieldChanges(filled, current, defs)).toEqual(changes);
  });
});

describe('filling the deal form from the stored deal', () => {
  const row: DealEditRow = {
    id: 'd1', title: 'Поставка', description: null, comment: 'c', budget: 0, budgetCurrency: null, companyId: null, contactId: 'ct1',
    stageId: 's2', customFields: '{"src":"Сайт","size":0,"vip":true,"obj":{"a":1}}', expectedCloseAt: '2025-03-05T00:00:00.000Z',
  };

  for (const zone of ['Europe/Moscow', 'America/Bogota']) {
    describe(zone, () => {
      useTimeZone(zone);
      it('shows the stored calendar day of the close date', () => {
        expect(dealFormFromRow(row).expectedClose).toBe('2025-03-05');
      });
    });
  }

  it('turns stored values into the inputs and round-trips them', () => {
    const filled = dealFormFromRow(row);
    expect(filled).toMatchObject({ budget: '0', currency: 'RUB', companyId: NONE_VALUE, contactId: 'ct1', description: '', stageId: 's2' });
    expect(filled.custom).toEqual({ src: 'Сайт', size: '0', vip: true });
    expect(dealFormFields(filled, defs)).toMatchObject({ fields: { budget: 0, customFields: '{"src":"Сайт","size":0,"vip":true}' } });
  });

  it.each<[unknown, boolean, string]>([
    [true, true, '{"vip":true}'],
    [1, true, '{"vip":true}'],
    ['1', true, '{"vip":true}'],
    ['true', true, '{"vip":true}'],
    [false, false, '{}'],
    [0, false, '{}'],
    ['0', false, '{}'],
    ['false', false, '{}'],
  ])('a checkbox stored as %j shows ticked: %s, and an untouched save stores %s', (vip, ticked, json) => {
    const filled = dealFormFromRow({ ...row, customFields: JSON.stringify({ vip }) });
    expect(customChecked(filled.custom, 'vip')).toBe(ticked);
    expect(dealFormFields(filled, defs)).toMatchObject({ ok: true, fields: { customFields: json } });
  });

  it.each<[number, string]>([
    [1e21, '1000000000000000000000'],
    [1e-7, '0.0000001'],
    [2.5e-8, '0.000000025'],
  ])('shows a budget and a number field stored as %s in plain form, and saves them back unchanged', (stored, text) => {
    const filled = dealFormFromRow({ ...row, budget: stored, customFields: JSON.stringify({ size: stored }) });
    expect([filled.budget, filled.custom.size]).toEqual([text, text]);
    expect(dealFormFields(filled, defs, filled)).toMatchObject({ ok: true, fields: { budget: stored, customFields: `{"size":${JSON.stringify(stored)}}` } });
  });

  it('keeps a stored budget past the bound while it is left as filled, and refuses one typed past it', () => {
    const filled = dealFormFromRow({ ...row, budget: 1e21 });
    expect(dealFormFields({ ...filled, title: 'Другое' }, defs, filled)).toMatchObject({ ok: true, fields: { budget: 1e21 } });
    expect(dealFormFields({ ...filled, budget: '2000000000000000000000' }, defs, filled)).toMatchObject({ ok: false });
  });

  it.each([null, '', 'garbage', '{"a":', '42'])('reads the stored custom text %j as no values', (customFields) => {
    expect(dealFormFromRow({ ...row, customFields }).custom).toEqual({});
  });

  it.each([null, '', 'soon', '2025-13-40T00:00:00.000Z'])('shows no close date for %j', (expectedCloseAt) => {
    expect(dealFormFromRow({ ...row, expectedCloseAt }).expectedClose).toBe('');
  });

  it('starts a new deal with its presets', () => {
    expect(newDealForm(null, 'c1', null)).toMatchObject({ stageId: '', companyId: 'c1', contactId: NONE_VALUE, currency: 'RUB' });
  });
});

describe('estimate input row', () => {
  it.each<[string, string, number, number]>([
    ['2.5', '', 3, 0],
    ['2,4', '1,5', 2, 1.5],
    ['0', '10', 1, 10],
    ['', '1 000', 1, 1000],
    ['-4', '-20', 1, -20],
    ['0.4', '0', 1, 0],
  ])('quantity %j and price %j', (quantity, price, storedQuantity, storedPrice) => {
    expect(readEstimateLine(quantity, price)).toEqual({ ok: true, quantity: storedQuantity, price: storedPrice });
  });

  it('refuses a price or quantity that is no number', () => {
    expect(readEstimateLine('1', 'дорого')).toEqual({ ok: false, message: 'Цена: введите число' });
    expect(readEstimateLine('много', '1')).toEqual({ ok: false, message: 'Кол-во: введите число' });
  });

  it('heads the estimate with its total in RUB', () => {
    expect(estimateHeading([])).toBe('Смета');
    expect(estimateHeading([{ quantity: 3, price: 1500.5 }]).replace(/\u00a0/g, ' ')).toBe('Смета · итого 4 502 RUB');
  });
});

describe('activity texts', () => {
  describe('Europe/Moscow', () => {
    useTimeZone('Europe/Moscow');
    it.each([
      ['2026-03-05T21:07:00.000Z', '06.03, 00:07'],
      ['2026-12-31T09:30:00.000Z', '31.12, 12:30'],
      ['not a date', ''],
      ['', ''],
    ])('%j shows as %j', (stored, shown) => {
      expect(formatActivityTime(stored)).toBe(shown);
    });
  });

  describe('America/Bogota', () => {
    useTimeZone('America/Bogota');
    it('shows local time west of UTC', () => {
      expect(formatActivityTime('2026-03-05T02:07:00.000Z')).toBe('04.03, 21:07');
    });
  });

  it.each([
    [{ type: 'NOTE', message: 'Позвонить', authorName: 'Анна' }, 'Заметка: Позвонить · Анна'],
    [{ type: 'WON', message: 'Сделка выиграна', authorName: null }, 'Выиграна: Сделка выиграна'],
    [{ type: 'STAGE_CHANGED', message: null, authorName: 'Олег' }, 'Смена стадии · Олег'],
    [{ type: 'CALL', message: 'x', authorName: null }, 'CALL: x'],
  ])('team line of %j', (entry, line) => {
    expect(teamActivityLine(entry)).toBe(line);
  });

  it('gives unknown and inherited type names the generic look', () => {
    expect(dealActivityTypeMeta('constructor').label).toBe('constructor');
    expect(dealActivityTypeMeta('LOST').colorClass).toBe('text-rose-500');
  });

  it.each([
    [{ type: 'SELECT', options: 'Сайт, ,Реклама' }, 'Список: Сайт, Реклама'],
    [{ type: 'SELECT', options: null }, 'Список'],
    [{ type: 'NUMBER', options: 'a,b' }, 'Число'],
    [{ type: 'RATING', options: null }, 'RATING'],
  ])('field line of %j', (definition, text) => {
    expect(fieldTypeDescription(definition)).toBe(text);
  });

  it.each([
    [{ id: '1', firstName: 'Иван', lastName: 'Петров', companyName: 'Альфа' }, 'Иван Петров · Альфа'],
    [{ id: '2', firstName: null, lastName: 'Петров', companyName: null }, 'Петров'],
  ])('contact option %j', (contact, label) => {
    expect(contactOptionLabel(contact)).toBe(label);
  });
});
