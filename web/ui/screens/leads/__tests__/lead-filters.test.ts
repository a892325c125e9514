import { describe, expect, it } from 'vitest';
import type { LeadListRow } from '../../../../data/records/leads';
import { campaignOptions, endUnofferedCampaign, filterLeads, leadSubline, leadTitle, INITIAL_LEAD_FILTERS } from '../lead-filters';

const lead = (id: string, fields: Partial<LeadListRow>): LeadListRow => ({
  id, name: null, email: null, phone: null, source: null, status: 'NEW', message: null, score: null, campaign: null,
  convertedDealId: null, contactName: '', ...fields,
});

const leads = [
  lead('a', { name: 'Иван', email: 'IVAN@x.ru', campaign: 'Весна' }),
  lead('b', { phone: '+7 916', status: 'REJECTED', campaign: 'Апрель', message: 'иван просил позвонить' }),
  lead('c', { name: 'Ольга', status: 'QUALIFIED' }),
];

describe('filterLeads', () => {
  it.each<[Partial<typeof INITIAL_LEAD_FILTERS>, string[]]>([
    [{ search: ' ИВАН ' }, ['a']],
    [{ search: '916' }, ['b']],
    [{ status: 'QUALIFIED' }, ['c']],
    [{ campaign: 'Весна' }, ['a']],
    [{ campaign: 'Весна', status: 'REJECTED' }, []],
  ])('%j', (filters, ids) => expect(filterLeads(leads, { ...INITIAL_LEAD_FILTERS, ...filters }).map((row) => row.id)).toEqual(ids));
});

describe('campaign filter', () => {
  it('offers distinct campaigns in locale order and falls back to all when its value is gone', () => {
    const options = campaignOptions([...leads, lead('d', { campaign: 'Весна' }), lead('e', { campaign: '' })]);
    expect(options).toEqual(['Апрель', 'Весна']);
  });

  it.each<[string, string, string[], string]>([
    ['an offered campaign stays', 'Весна', ['Апрель', 'Весна'], 'Весна'],
    ['a campaign no longer offered returns to all', 'Зима', ['Апрель', 'Весна'], 'ALL'],
    ['all stays all', 'ALL', [], 'ALL'],
  ])('%s', (_, campaign, options, expected) => {
    const filters = { ...INITIAL_LEAD_FILTERS, status: 'NEW', campaign };
    const next = endUnofferedCampaign(filters, options);
    expect(next).toEqual({ ...filters, campaign: expected });
    if (expected === campaign) expect(next).toBe(filters);
  });
});

describe('row texts', () => {
  it.each<[Partial<LeadListRow>, string, string]>([
    [{ name: 'Иван', email: 'i@x.ru', source: 'WEBSITE' }, 'Иван', 'i@x.ru · WEBSITE'],
    [{ email: 'i@x.ru', phone: '+7' }, 'i@x.ru', 'i@x.ru · +7'],
    [{ phone: '+7' }, '+7', '+7'],
    [{}, 'Без имени', ''],
  ])('%j', (fields, title, subline) => {
    const row = lead('x', fields);
    expect([leadTitle(row), leadSubline(row)]).toEqual([title, subline]);
  });
});
