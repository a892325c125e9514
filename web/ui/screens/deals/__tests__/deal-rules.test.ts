import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import type { DealBoardRow, DealStageRow } from '../../../../data/records/deals';
import {
  DAY_MS,
  INITIAL_DEAL_FILTERS,
  chipCounts,
  dropSuccessText,
  endHiddenChips,
  expectedCloseText,
  filterDeals,
  groupDealsByColumn,
  idleDays,
  isDealOverdue,
  isDealStuck,
  shownChips,
  stageLookup,
  summaryText,
  viewColumns,
  type DealFilters,
} from '../deal-rules';

const NOW = Date.parse('2026-05-20T12:00:00.000Z');
const ago = (days: number) => new Date(NOW - days * DAY_MS).toISOString();

const stage = (id: string, type: string, order: number, probability: number | null = null): DealStageRow => ({
  id, name: id, color: '#94a3b8', order, type, probability,
});
const STAGES = [stage('new', 'OPEN', 0, 0.1), stage('won', 'WON', 1, 1), stage('talk', 'OPEN', 2, 0.5), stage('lost', 'LOST', 3)];
const LOOKUP = stageLookup(STAGES);

const deal = (id: string, fields: Partial<DealBoardRow> = {}): DealBoardRow => ({
  id, title: id, budget: null, budgetCurrency: null, stageId: 'new', stageChangedAt: null, expectedCloseAt: null, organizationId: 'org',
  companyId: null, contactId: null, ownerId: null, ownerName: null, companyName: null, contactName: '', ...fields,
});

describe('time marks', () => {
  it.each<[string, string | null, boolean, number | null]>([
    ['exactly 14 days ago is stuck', ago(14), true, 14],
    ['a minute short of 14 days is not', new Date(NOW - 14 * DAY_MS + 60_000).toISOString(), false, 13],
    ['7.9 days idle shows no badge yet', ago(7.9), false, 7],
    ['8 days idle', ago(8), false, 8],
    ['no stage change', null, false, null],
    ['an unreadable date', 'вчера', false, null],
  ])('%s', (_, stageChangedAt, stuck, idle) => {
    const row = deal('d', { stageChangedAt });
    expect(isDealStuck(row, 'OPEN', NOW)).toBe(stuck);
    expect(idleDays(row, NOW)).toBe(idle);
  });

  it('counts only OPEN stages as stuck', () => {
    expect(isDealStuck(deal('d', { stageChangedAt: ago(30) }), 'WON', NOW)).toBe(false);
  });

  describe.each(['Europe/Moscow', 'America/Bogota'])('the expected close in %s', (zone) => {
    useTimeZone(zone);
    it.each<[string, string, number, boolean]>([
      ['the UTC day itself, last millisecond', '2026-05-20T00:00:00.000Z', Date.parse('2026-05-20T23:59:59.999Z'), false],
      ['just after the UTC day ended', '2026-05-20T00:00:00.000Z', Date.parse('2026-05-21T00:00:00.000Z'), true],
      ['an unreadable text', '20.05.2026', Date.parse('2027-01-01T00:00:00.000Z'), false],
    ])('%s', (_, expectedCloseAt, now, overdue) => {
      expect(isDealOverdue(deal('d', { expectedCloseAt }), 'OPEN', now)).toBe(overdue);
    });

    it('shows the stored calendar day and hides an unreadable one', () => {
      expect(expectedCloseText('2025-03-05T00:00:00.000Z')).toBe('05 мар.');
      expect(expectedCloseText('когда-нибудь')).toBeNull();
    });
  });

  it('never counts a closed stage as overdue', () => {
    expect(isDealOverdue(deal('d', { expectedCloseAt: '2020-01-01T00:00:00.000Z' }), 'LOST', NOW)).toBe(false);
  });
});

describe('filters and chips', () => {
  const deals = [
    deal('a', { title: 'Поставка станков', ownerId: 'u1', stageChangedAt: ago(20) }),
    deal('b', { title: null, companyName: 'ООО Ромашка', expectedCloseAt: '2026-05-01T00:00:00.000Z' }),
    deal('c', { title: 'Сервис', contactName: 'Ромашкин', ownerName: 'Ромашка' }),
    // Another pipeline's stage counts as OPEN, so it can be stuck.
    deal('d', { title: 'Пилот', stageId: 'elsewhere', stageChangedAt: ago(15) }),
  ];
  const run = (filters: Partial<DealFilters>, userId: string | null = 'u1') =>
    filterDeals(deals, { ...INITIAL_DEAL_FILTERS, ...filters }, LOOKUP, userId, NOW).map((row) => row.id);

  it.each<[string, Partial<DealFilters>, string[]]>([
    ['nothing on', {}, ['a', 'b', 'c', 'd']],
    ['search in the title, any case', { search: '  СТАНК ' }, ['a']],
    ['search in the company, not contact or owner', { search: 'ромашка' }, ['b']],
    ['stuck', { stuck: true }, ['a', 'd']],
    ['overdue', { overdue: true }, ['b']],
    ['mine', { mine: true }, ['a']],
    ['chips together', { stuck: true, mine: true }, ['a']],
  ])('%s', (_, filters, expected) => {
    expect(run(filters)).toEqual(expected);
  });

  it('counts the chips over every deal of the view', () => {
    expect(chipCounts(deals, LOOKUP, NOW)).toEqual({ overdue: 1, stuck: 2 });
  });

  it.each<[string, 'open' | 'closed', { overdue: number; stuck: number }, Partial<DealFilters>, Partial<DealFilters>]>([
    ['both chips shown keep their filters', 'open', { overdue: 1, stuck: 2 }, { overdue: true, stuck: true }, { overdue: true, stuck: true }],
    ['the closed view ends both', 'closed', { overdue: 1, stuck: 2 }, { overdue: true, stuck: true }, { overdue: false, stuck: false }],
    ['overdue down to 0 ends overdue only', 'open', { overdue: 0, stuck: 2 }, { overdue: true, stuck: true }, { overdue: false, stuck: true }],
    ['stuck down to 0 ends stuck, search and mine stay', 'open', { overdue: 3, stuck: 0 },
      { stuck: true, mine: true, search: 'x' }, { stuck: false, mine: true, search: 'x' }],
    ['an off chip that is hidden stays off', 'open', { overdue: 0, stuck: 0 }, {}, {}],
  ])('%s', (_, view, counts, on, expected) => {
    const filters = { ...INITIAL_DEAL_FILTERS, ...on };
    const next = endHiddenChips(filters, shownChips(view, counts));
    expect(next).toEqual({ ...INITIAL_DEAL_FILTERS, ...expected });
    if (JSON.stringify(next) === JSON.stringify(filters)) expect(next).toBe(filters);
  });
});

describe('columns and summary', () => {
  it('gives OPEN stages to the open view and the others to the closed one, in stage order', () => {
    expect(viewColumns(STAGES, 'open').map((s) => s.id)).toEqual(['new', 'talk']);
    expect(viewColumns(STAGES, 'closed').map((s) => s.id)).toEqual(['won', 'lost']);
  });

  it('leaves deals of no column out of every column but not out of the sums', () => {
    const deals = [
      deal('a', { budget: 1000, stageId: 'talk' }),
      deal('b', { budget: 500, budgetCurrency: 'USD', stageId: 'new' }),
      deal('c', { budget: 2000, stageId: 'won' }),
      deal('d', { budget: 100, budgetCurrency: 'RUB', stageId: 'elsewhere' }),
    ];
    const groups = groupDealsByColumn(deals, viewColumns(STAGES, 'open'));
    expect([...groups].map(([id, rows]) => [id, rows.map((row) => row.id)])).toEqual([['new', ['b']], ['talk', ['a']]]);
    // Forecast: 1000·0.5 + 2000·1 + 100·0 in RUB, 500·0.1 in USD.
    expect(summaryText(deals, LOOKUP, 'open').replace(/\u00a0/g, ' ')).toBe(
      'Открытых: 4 · сумма 3 100 RUB · 500 USD · прогноз ≈ 2 500 RUB · 50 USD',
    );
    expect(summaryText(deals.slice(2, 3), LOOKUP, 'closed').replace(/\u00a0/g, ' ')).toBe('Закрытых: 1 · сумма 2 000 RUB');
  });

  it.each<[string, string]>([
    ['won', 'Сделка выиграна 🎉'],
    ['lost', 'Сделка проиграна'],
    ['talk', '→ talk'],
  ])('names a drop on %s', (id, text) => {
    expect(dropSuccessText(LOOKUP.get(id)!)).toBe(text);
  });
});
