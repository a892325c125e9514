import { describe, expect, it } from 'vitest';
import { dealExportRows, mapImportedDeals } from '../deal-csv';
import type { DealBoardRow } from '../../../../data/records/deals';

const record = (title: string, budget = '', description = '', comment = '') => ({ title, budget, description, comment });

describe('the import budget reader', () => {
  it.each<[string, string, number | null]>([
    ['digits with a space group and a comma', '1 234,5', 1234.5],
    ['no-break space groups', '1\u00a0500', 1500],
    ['a point decimal', ' 250.5 ', 250.5],
    ['empty', '', null],
    ['zero', '0', 0],
  ])('reads %s', (_, budget, expected) => {
    const mapped = mapImportedDeals([record('Сделка', budget)]);
    expect(mapped).toEqual({ rows: [{ title: 'Сделка', budget: expected, description: null, comment: null }] });
  });

  it.each(['abc', '1,2,3', 'Infinity', '12 руб'])('refuses %s with a message naming the deal', (budget) => {
    expect(mapImportedDeals([record('Ок', '5'), record('Поставка', budget)])).toEqual({
      error: `Бюджет «${budget}» — не число (сделка «Поставка»)`,
    });
  });

  it('skips rows without a title and keeps the texts trimmed', () => {
    expect(mapImportedDeals([record('  ', 'abc'), record(' Т ', '', ' о ', ' к ')])).toEqual({
      rows: [{ title: 'Т', budget: null, description: 'о', comment: 'к' }],
    });
  });
});

describe('the export rows', () => {
  it('writes codes, names and the stage of the default pipeline, empty where unknown', () => {
    const base = { stageChangedAt: null, expectedCloseAt: null, organizationId: null, companyId: null, contactId: null, ownerId: null, contactName: '' };
    const deals: DealBoardRow[] = [
      { ...base, id: 'a', title: 'А', budget: 1500.5, budgetCurrency: 'USD', stageId: 's1', companyName: 'Ромашка', ownerName: 'Анна' },
      { ...base, id: 'b', title: null, budget: null, budgetCurrency: null, stageId: 'other', companyName: null, ownerName: null },
    ];
    expect(dealExportRows(deals, [{ id: 's1', name: 'Новая', color: null, order: 0, type: 'OPEN', probability: 0 }])).toEqual([
      { title: 'А', budget: '1500.5', currency: 'USD', company: 'Ромашка', owner: 'Анна', stage: 'Новая' },
      { title: '', budget: '', currency: 'RUB', company: '', owner: '', stage: '' },
    ]);
  });
});
