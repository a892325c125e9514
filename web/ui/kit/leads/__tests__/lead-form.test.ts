import { describe, expect, it } from 'vitest';
import { hintLine } from '../duplicate-box';
import { EMPTY_LEAD_FORM, leadFormValues } from '../lead-form';

describe('leadFormValues', () => {
  it.each<[Partial<typeof EMPTY_LEAD_FORM>, boolean]>([
    [{ name: '  ' , phone: '+7 916 123 45 67' }, false],
    [{ name: ' Иван ' }, true],
    [{ email: ' i@x.ru ' }, true],
  ])('%j saves: %s', (fields, ok) => {
    const result = leadFormValues({ ...EMPTY_LEAD_FORM, ...fields });
    expect(result.ok).toBe(ok);
    if (!result.ok) expect(result.message).toBe('Укажите имя или email лида');
  });

  it('trims texts, stores empty ones as NULL and the none option as no contact', () => {
    expect(leadFormValues({ ...EMPTY_LEAD_FORM, name: ' Иван ', message: '  ', phone: ' 8 916 ' })).toEqual({
      ok: true,
      values: { name: 'Иван', email: null, phone: '8 916', source: 'OTHER', status: 'NEW', message: null, contactId: null },
    });
  });
});

describe('hintLine', () => {
  it.each([
    [{ kind: 'Лид' as const, label: 'Иван', detail: 'i@x.ru' }, 'Иван · Лид · i@x.ru'],
    [{ kind: 'Контакт' as const, label: '—', detail: '' }, '— · Контакт'],
  ])('%j', (hint, line) => expect(hintLine(hint)).toBe(line));
});
