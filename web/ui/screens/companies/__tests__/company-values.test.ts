import { describe, expect, it } from 'vitest';
import type { CompanyListRow } from '../../../../data/records/companies';
import { filterCompanies, websiteHref } from '../company-values';

describe('websiteHref', () => {
  it.each([
    ['x.ru', 'https://x.ru'],
    ['http://x.ru', 'http://x.ru'],
    ['https://x.ru/a', 'https://x.ru/a'],
    ['HTTPS://x.ru', 'HTTPS://x.ru'],
    ['Http://x.ru', 'Http://x.ru'],
    ['httpx.ru', 'https://httpx.ru'],
  ])('%s', (website, href) => expect(websiteHref(website)).toBe(href));
});

describe('filterCompanies', () => {
  const row = (id: string, name: string, industry: string | null, phone: string | null = null): CompanyListRow => ({
    id, name, industry, phone, website: 'search.ru', address: 'Поиск', organizationId: null, contacts: 0,
  });
  const companies = [row('a', 'Ромашка', 'Строительство'), row('b', 'СтройМир', null), row('c', 'Вектор', 'IT', '+7 900')];

  it.each([
    ['  СТРО ', ['a', 'b']],
    ['it', ['c']],
    ['900', []],
    ['search', []],
    ['', ['a', 'b', 'c']],
  ])('%j', (search, ids) => expect(filterCompanies(companies, search).map((company) => company.id)).toEqual(ids));
});
