import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import { STAGE_NOT_IN_PIPELINE_MESSAGE, createDealWithEntry, updateDealFields, type DealFields } from '../deal-edit';
import {
  DEAL_FEED_SQL,
  DEAL_ITEMS_SQL,
  DEAL_STAGE_REASON_SQL,
  TEAM_ACTIVITY_SQL,
  deleteDealItem,
  deleteDealNote,
  estimateTotal,
  insertDealItem,
  insertDealNote,
  setDealLostReason,
  toggleActivityPin,
  type DealFeedRow,
  type DealItemRow,
  type TeamActivityRow,
} from '../deal-feed';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
const PIPELINE = { pipelineId: 'main', organizationId: 'org', stageId: 'open1' };
const FIELDS: DealFields = {
  title: 'Поставка',
  budget: 1500,
  budgetCurrency: 'USD',
  companyId: 'c1',
  contactId: null,
  description: null,
  comment: 'звонить утром',
  customFields: '{"source":"Сайт"}',
  expectedCloseAt: '2025-03-05T00:00:00.000Z',
};
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
  await db.execute(`INSERT INTO "Pipeline" (id, isDefault, "order", organizationId) VALUES ('main', 1, 0, 'org'), ('other', 0, 1, 'org')`);
  await db.execute(
    `INSERT INTO "Stage" (id, name, type, "order", pipelineId) VALUES
     ('open1', 'Новая', 'OPEN', 0, 'main'), ('won', 'Успех', 'WON', 1, 'main'), ('lost', 'Отказ', 'LOST', 2, 'main'),
     ('side', 'Пилот', 'OPEN', 0, 'other')`,
  );
  db.statements.length = 0;
});

const create = (stageId: string, id = 'd1') =>
  createDealWithEntry(db, { id, entryId: `e-${id}`, fields: FIELDS, stageId, pipeline: PIPELINE, ownerId: 'u1', authorName: 'Анна', now: NOW });

const deal = (id = 'd1') => db.getOptional<Record<string, unknown>>(`SELECT * FROM "Deal" WHERE id = ?`, [id]);

describe('creating a deal from the dialog', () => {
  it('writes the deal and its CREATED entry in one transaction, with one instant', async () => {
    await create('open1');
    expect(db.transactions).toBe(1);
    const inserts = db.statements.filter((s) => s.sql.trim().startsWith('INSERT'));
    expect(inserts.map((s) => s.inTransaction)).toEqual([true, true]);
    expect(await deal()).toMatchObject({
      title: 'Поставка', budget: 1500, budgetOriginal: 1500, budgetCurrency: 'USD', stageId: 'open1', pipelineId: 'main',
      organizationId: 'org', ownerId: 'u1', companyId: 'c1', customFields: '{"source":"Сайт"}',
      expectedCloseAt: '2025-03-05T00:00:00.000Z', stageChangedAt: NOW, createdAt: NOW, updatedAt: NOW, wonAt: null, closedAt: null,
    });
    expect(await db.getAll(`SELECT id, type, message, isPinned, authorName, organizationId, dealId, createdAt FROM "DealActivity"`)).toEqual([
      { id: 'e-d1', type: 'CREATED', message: 'Сделка создана', isPinned: 0, authorName: 'Анна', organizationId: 'org', dealId: 'd1', createdAt: NOW },
    ]);
  });

  it.each([
    ['won', NOW, NOW],
    ['lost', null, NOW],
  ])('closes a deal created into the %s stage as a move there would', async (stageId, wonAt, closedAt) => {
    await create(stageId);
    expect(await deal()).toMatchObject({ wonAt, closedAt });
  });

  it('writes nothing when the entry fails', async () => {
    db.failNext('INSERT INTO "DealActivity"');
    await expect(create('open1')).rejects.toThrow();
    expect(await db.getAll(`SELECT id FROM "Deal"`)).toEqual([]);
  });

  it('refuses a stage of another pipeline or a vanished stage', async () => {
    await expect(create('side')).rejects.toThrow(STAGE_NOT_IN_PIPELINE_MESSAGE);
    await expect(create('gone')).rejects.toThrow(STAGE_NOT_IN_PIPELINE_MESSAGE);
    expect(await db.getAll(`SELECT id FROM "Deal"`)).toEqual([]);
  });
});

describe('editing a deal', () => {
  it('writes the fields and leaves stage, close times and reason alone', async () => {
    await create('lost');
    await setDealLostReason(db, 'd1', 'Цена', NOW);
    const later = '2026-05-11T09:00:00.000Z';
    expect(await updateDealFields(db, 'd1', { ...FIELDS, title: 'Новое', budget: null, customFields: '{}' }, later)).toBeUndefined();
    expect(await deal()).toMatchObject({
      title: 'Новое', budget: null, budgetOriginal: null, customFields: '{}', updatedAt: later, stageId: 'lost', closedAt: NOW,
      lostReason: 'Цена', stageChangedAt: NOW,
    });
  });

  it('puts changed custom values onto the stored ones, keeping a field another device set meanwhile', async () => {
    const definitions = [
      { fieldKey: 'src', type: 'TEXT' },
      { fieldKey: 'size', type: 'NUMBER' },
      { fieldKey: 'vip', type: 'CHECKBOX' },
    ];
    await create('open1');
    await db.execute(`UPDATE "Deal" SET customFields = '{"src":"Звонок","vip":true,"gone":1}' WHERE id = 'd1'`);
    const later = '2026-05-11T09:00:00.000Z';
    expect(await updateDealFields(db, 'd1', {}, later, { definitions, values: { size: 12, vip: undefined } })).toBeUndefined();
    expect(await deal()).toMatchObject({ customFields: '{"src":"Звонок","size":12}', title: 'Поставка', updatedAt: later });
    expect(await updateDealFields(db, 'gone', {}, later, { definitions, values: { size: 1 } })).toBe(ROW_GONE);
  });

  it('reports a deal that vanished and writes nothing', async () => {
    expect(await updateDealFields(db, 'nope', FIELDS, NOW)).toBe(ROW_GONE);
    expect(db.statements.some((s) => s.sql.startsWith('UPDATE'))).toBe(false);
  });
});

describe('estimate lines', () => {
  it('appends lines in order and lists equal orders by name', async () => {
    const add = (id: string, name: string, dealId = 'd1') =>
      insertDealItem(db, { id, dealId, name, quantity: 2, price: 10.5, organizationId: 'org' });
    await add('i1', 'Монтаж');
    await add('i2', 'Доставка');
    await add('x1', 'Чужая', 'd2');
    await db.execute(`UPDATE "DealItem" SET "order" = 0 WHERE id = 'i2'`);
    const items = await db.getAll<DealItemRow & { order: number }>(`SELECT id, "order" FROM "DealItem" WHERE dealId = 'd1' ORDER BY id`);
    expect(items).toEqual([
      { id: 'i1', order: 0 },
      { id: 'i2', order: 0 },
    ]);
    expect((await db.getAll<DealItemRow>(DEAL_ITEMS_SQL, ['d1'])).map((item) => item.name)).toEqual(['Доставка', 'Монтаж']);
    await deleteDealItem(db, 'i1');
    expect(await db.getAll<DealItemRow>(DEAL_ITEMS_SQL, ['d1'])).toEqual([{ id: 'i2', name: 'Доставка', quantity: 2, price: 10.5 }]);
  });

  it('sums quantity × price, a missing quantity counting 1 and a missing price 0', () => {
    expect(estimateTotal([])).toBe(0);
    expect(estimateTotal([{ quantity: 2, price: 10.5 }, { quantity: null, price: 100 }, { quantity: 3, price: null }, { quantity: 1, price: -5 }])).toBe(116);
  });
});

describe('feed, pins and lost reason', () => {
  const note = (id: string, message: string, now: string) =>
    insertDealNote(db, { id, dealId: 'd1', message, authorName: 'Анна', organizationId: 'org', now });

  it('lists pinned entries first, then newest first; pins toggle both ways', async () => {
    await create('open1');
    await note('n1', 'первая', '2026-05-10T09:00:00.000Z');
    await note('n2', 'вторая', '2026-05-10T10:00:00.000Z');
    await toggleActivityPin(db, 'e-d1');
    const feed = () => db.getAll<DealFeedRow>(DEAL_FEED_SQL, ['d1']);
    expect((await feed()).map((e) => [e.id, e.isPinned])).toEqual([
      ['e-d1', 1],
      ['n2', 0],
      ['n1', 0],
    ]);
    await toggleActivityPin(db, 'e-d1');
    await db.execute(`UPDATE "DealActivity" SET isPinned = NULL WHERE id = 'n1'`);
    await toggleActivityPin(db, 'n1');
    expect((await feed()).map((e) => [e.id, e.isPinned])).toEqual([
      ['n1', 1],
      ['n2', 0],
      ['e-d1', 0],
    ]);
    expect((await feed())[0]).toMatchObject({ type: 'NOTE', message: 'первая', authorName: 'Анна' });
  });

  it('deletes notes but never an entry the system wrote', async () => {
    await create('open1');
    await note('n1', 'заметка', NOW);
    await deleteDealNote(db, 'n1');
    await deleteDealNote(db, 'e-d1');
    expect((await db.getAll<DealFeedRow>(DEAL_FEED_SQL, ['d1'])).map((e) => e.id)).toEqual(['e-d1']);
  });

  it('stores a lost reason or NULL and reads it with the stage type', async () => {
    await create('lost');
    await setDealLostReason(db, 'd1', 'Нет бюджета', NOW);
    expect(await db.getAll(DEAL_STAGE_REASON_SQL, ['d1'])).toEqual([{ stageType: 'LOST', lostReason: 'Нет бюджета' }]);
    await setDealLostReason(db, 'd1', null, '2026-05-12T00:00:00.000Z');
    expect(await deal()).toMatchObject({ lostReason: null, updatedAt: '2026-05-12T00:00:00.000Z' });
  });
});

describe('team activity', () => {
  it('shows the newest 100 entries of every deal, a deleted deal without title', async () => {
    await create('open1');
    for (let i = 0; i < 105; i += 1) {
      const minute = String(i % 60).padStart(2, '0');
      const hour = String(10 + Math.floor(i / 60)).padStart(2, '0');
      await db.execute(`INSERT INTO "DealActivity" (id, type, message, dealId, createdAt) VALUES (?, 'NOTE', ?, ?, ?)`, [
        `a${i}`, `m${i}`, i % 2 === 0 ? 'd1' : 'gone', `2026-05-10T${hour}:${minute}:00.000Z`,
      ]);
    }
    const rows = await db.getAll<TeamActivityRow>(TEAM_ACTIVITY_SQL);
    expect(rows).toHaveLength(100);
    expect(rows[0]).toMatchObject({ id: 'a104', dealId: 'd1', dealTitle: 'Поставка' });
    expect(rows[1]).toMatchObject({ id: 'a103', dealId: 'gone', dealTitle: null });
    expect(rows.some((row) => row.id === 'e-d1')).toBe(false);
  });
});
