import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import {
  OPEN_DEALS_SQL,
  BOARD_STAGES_SQL,
  CLOSED_DEALS_SQL,
} from '../deals-sql';
import {
  bulkDeleteDeals,
  bulkMoveDeals,
  cutTitle,
  duplicateDeal,
  insertImportedDeals,
  moveDealToStage,
  type DealAuthor,
} from '../deals';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const EARLIER = '2026-05-01T08:00:00.000Z';
const NOW = '2026-05-10T08:00:00.000Z';
const USER: DealAuthor = { id: 'u1', name: 'Анна', email: 'anna@example.com' };
let db: MemoryDatabase;
let counter = 0;
const newId = () => `gen-${(counter += 1)}`;

type DealFields = Record<string, unknown>;

async function insertDeal(id: string, fields: DealFields = {}): Promise<void> {
  const row: DealFields = {
    id, title: id, stageId: 'open1', pipelineId: 'main', organizationId: 'org', updatedAt: EARLIER, stageChangedAt: EARLIER, ...fields,
  };
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO "Deal" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
    Object.values(row),
  );
}

async function dealRow(id: string) {
  return db.getOptional<Record<string, unknown>>(`SELECT * FROM "Deal" WHERE id = ?`, [id]);
}

async function entries(dealId?: string) {
  return db.getAll<Record<string, unknown>>(
    `SELECT type, message, authorName, organizationId, dealId, createdAt, isPinned FROM "DealActivity"
     ${dealId ? 'WHERE dealId = ?' : ''} ORDER BY rowid`,
    dealId ? [dealId] : [],
  );
}

beforeEach(async () => {
  db = await openMemoryDatabase();
  counter = 0;
  await db.execute(`INSERT INTO "Pipeline" (id, name, isDefault, "order", organizationId) VALUES ('main', 'Продажи', 1, 0, 'org')`);
  await db.execute(`INSERT INTO "Pipeline" (id, name, isDefault, "order", organizationId) VALUES ('other', 'Партнёры', 0, 1, 'org')`);
  const stages: [string, string, string, number, string][] = [
    ['open1', 'Новая', 'OPEN', 0, 'main'],
    ['open2', 'Переговоры', 'OPEN', 1, 'main'],
    ['won', 'Успех', 'WON', 2, 'main'],
    ['lost', 'Отказ', 'LOST', 3, 'main'],
    ['side', 'Пилот', 'OPEN', 0, 'other'],
  ];
  for (const [id, name, type, order, pipelineId] of stages) {
    await db.execute(`INSERT INTO "Stage" (id, name, type, "order", probability, pipelineId) VALUES (?, ?, ?, ?, 0.5, ?)`, [
      id, name, type, order, pipelineId,
    ]);
  }
});

describe('moving a deal to a stage', () => {
  it.each<[string, DealFields, string, Record<string, unknown>, { type: string; message: string }]>([
    ['to an OPEN stage, from WON', { stageId: 'won', wonAt: EARLIER, closedAt: EARLIER }, 'open2',
      { wonAt: null, closedAt: null }, { type: 'STAGE_CHANGED', message: '→ Переговоры' }],
    ['to the WON stage', {}, 'won', { wonAt: NOW, closedAt: NOW }, { type: 'WON', message: 'Сделка выиграна' }],
    ['from WON to LOST', { stageId: 'won', wonAt: EARLIER, closedAt: EARLIER }, 'lost',
      { wonAt: null, closedAt: NOW }, { type: 'LOST', message: 'Сделка проиграна' }],
    ['to another pipeline\'s stage, joining that pipeline', {}, 'side',
      { wonAt: null, closedAt: null, pipelineId: 'other' }, { type: 'STAGE_CHANGED', message: '→ Пилот' }],
    ['to an unknown stage', {}, 'gone', { wonAt: null, closedAt: null, pipelineId: 'main' },
      { type: 'STAGE_CHANGED', message: '→ новая стадия' }],
  ])('%s', async (_, fields, target, expected, entry) => {
    await insertDeal('d1', { ...fields, lostReason: 'Цена' });
    const result = await moveDealToStage(db, { dealId: 'd1', stageId: target, activityId: 'a1', author: USER, now: NOW });
    expect(result).toBe('moved');
    expect(await dealRow('d1')).toMatchObject({ stageId: target, stageChangedAt: NOW, updatedAt: NOW, lostReason: 'Цена', ...expected });
    expect(await entries('d1')).toEqual([{ ...entry, authorName: 'Анна', organizationId: 'org', dealId: 'd1', createdAt: NOW, isPinned: 0 }]);
    expect(db.transactions).toBe(1);
  });

  it('writes nothing for the deal\'s own stage', async () => {
    await insertDeal('d1', { stageId: 'open2' });
    db.statements.length = 0;
    expect(await moveDealToStage(db, { dealId: 'd1', stageId: 'open2', activityId: 'a1', author: USER, now: NOW })).toBe('unchanged');
    expect(db.statements.filter((s) => !s.sql.startsWith('SELECT'))).toEqual([]);
    expect(await dealRow('d1')).toMatchObject({ updatedAt: EARLIER });
  });

  it.each<[string, DealAuthor, string | null]>([
    ['the e-mail without a name', { id: 'u', name: ' ', email: 'x@y.z' }, 'x@y.z'],
    ['no author at all without name and e-mail', { id: 'u' }, null],
  ])('names %s', async (_, author, expected) => {
    await insertDeal('d1');
    await moveDealToStage(db, { dealId: 'd1', stageId: 'open2', activityId: 'a1', author, now: NOW });
    expect((await entries('d1'))[0].authorName).toBe(expected);
  });

  it('leaves the deal where it was when its entry cannot be written', async () => {
    await insertDeal('d1');
    db.failNext('INSERT INTO "DealActivity"');
    await expect(moveDealToStage(db, { dealId: 'd1', stageId: 'won', activityId: 'a1', author: USER, now: NOW })).rejects.toThrow();
    expect(await dealRow('d1')).toMatchObject({ stageId: 'open1', closedAt: null });
  });
});

describe('bulk moves and deletes', () => {
  const ids = Array.from({ length: 450 }, (_, i) => `d${String(i).padStart(3, '0')}`);

  it('moves 450 deals in one transaction, 200 ids a statement, one entry per moved deal in order', async () => {
    for (const id of ids) await insertDeal(id, { stageId: id === 'd001' ? 'won' : 'open1' });
    db.statements.length = 0;
    const moved = await bulkMoveDeals(db, ids, { stageId: 'won', author: USER, now: NOW, newId });
    expect(moved).toHaveLength(449);
    expect(db.transactions).toBe(1);
    const reads = db.statements.filter((s) => s.sql.startsWith('SELECT id, stageId'));
    expect(reads.map((s) => s.parameters.length)).toEqual([200, 200, 50]);
    const updates = db.statements.filter((s) => s.sql.startsWith('UPDATE "Deal"'));
    expect(updates.map((s) => s.parameters.length - 6)).toEqual([200, 200, 49]);
    expect(db.statements.every((s) => s.inTransaction)).toBe(true);
    const written = await entries();
    expect(written.map((e) => e.dealId)).toEqual(ids.filter((id) => id !== 'd001'));
    expect(written[0]).toMatchObject({ type: 'WON', message: 'Сделка выиграна' });
    const closed = await db.getAll<{ n: number }>(`SELECT COUNT(*) AS n FROM "Deal" WHERE closedAt = ? AND wonAt = ?`, [NOW, NOW]);
    expect(closed[0].n).toBe(449);
  });

  it('decides inside its transaction which deals move: not one deleted meanwhile, not one another device moved there', async () => {
    await insertDeal('kept');
    await insertDeal('moved-elsewhere', { stageId: 'open2', updatedAt: EARLIER });
    const moved = await bulkMoveDeals(db, ['gone', 'moved-elsewhere', 'kept'], { stageId: 'open2', author: USER, now: NOW, newId });
    expect(moved).toEqual(['kept']);
    expect(await dealRow('gone')).toBeNull();
    expect(await dealRow('moved-elsewhere')).toMatchObject({ stageId: 'open2', updatedAt: EARLIER, stageChangedAt: EARLIER });
    expect((await entries()).map((e) => e.dealId)).toEqual(['kept']);
    expect(await bulkMoveDeals(db, ['gone'], { stageId: 'open2', author: USER, now: NOW, newId })).toEqual([]);
    expect(await entries()).toHaveLength(1);
  });

  it('deletes 450 deals with three statements (200, 200, 50) in one transaction', async () => {
    for (const id of ids) await insertDeal(id);
    await insertDeal('kept');
    db.statements.length = 0;
    await bulkDeleteDeals(db, ids);
    expect(db.transactions).toBe(1);
    expect(db.statements.map((s) => s.parameters.length)).toEqual([200, 200, 50]);
    expect((await db.getAll<{ id: string }>(`SELECT id FROM "Deal"`)).map((r) => r.id)).toEqual(['kept']);
  });

  it('writes nothing when one chunk fails', async () => {
    for (const id of ids) await insertDeal(id);
    let calls = 0;
    const failing = { ...db, writeTransaction: db.writeTransaction };
    const original = db.execute;
    failing.writeTransaction = (callback) =>
      db.writeTransaction((tx) =>
        callback({
          ...tx,
          execute: (sql, parameters) => ((calls += 1) === 3 ? Promise.reject(new Error('third chunk')) : original(sql, parameters)),
        }),
      );
    await expect(bulkDeleteDeals(failing, ids)).rejects.toThrow();
    expect((await db.getAll(`SELECT id FROM "Deal"`)).length).toBe(450);
  });
});

describe('cutting a copy\'s title', () => {
  const emoji = '😀';
  it.each<[string, string, string]>([
    ['a short title stays', 'Сделка', 'Сделка'],
    ['200 units stay', 'a'.repeat(200), 'a'.repeat(200)],
    ['201 units lose the last', 'a'.repeat(201), 'a'.repeat(200)],
    ['a pair across the cut goes whole', `${'a'.repeat(199)}${emoji}`, 'a'.repeat(199)],
    ['a pair ending at the cut stays', `${'a'.repeat(198)}${emoji}b`, `${'a'.repeat(198)}${emoji}`],
  ])('%s', (_, text, expected) => {
    expect(cutTitle(text)).toBe(expected);
  });
});

describe('duplicating a deal', () => {
  it('copies the fields, cuts the title at 200 and quotes the whole source title in one transaction', async () => {
    const title = 'т'.repeat(195);
    await insertDeal('src', {
      title, budget: 10, budgetCurrency: null, budgetOriginal: 10, customFields: '{"a":1}', companyId: 'c1', ownerId: 'u9',
      lostReason: 'Цена',
    });
    expect(await duplicateDeal(db, { sourceId: 'src', id: 'copy', activityId: 'a1', author: { id: 'u' }, now: NOW })).toBe('copy');
    const copy = await dealRow('copy');
    expect(copy).toMatchObject({
      title: `Копия — ${title}`.slice(0, 200), budget: 10, budgetCurrency: 'RUB', customFields: '{"a":1}', companyId: 'c1',
      ownerId: 'u9', stageId: 'open1', pipelineId: 'main', lostReason: null, wonAt: null, closedAt: null, createdAt: NOW,
    });
    expect((copy?.title as string).length).toBe(200);
    expect(await entries('copy')).toEqual([
      { type: 'CREATED', message: `Дублирована из «${title}»`, authorName: '—', organizationId: 'org', dealId: 'copy', createdAt: NOW, isPinned: 0 },
    ]);
    expect(db.transactions).toBe(1);
  });

  it('closes a copy made in a WON stage, so it stands in the closed view', async () => {
    await insertDeal('src', { stageId: 'won', wonAt: EARLIER, closedAt: EARLIER });
    await duplicateDeal(db, { sourceId: 'src', id: 'copy', activityId: 'a1', author: USER, now: NOW });
    expect(await dealRow('copy')).toMatchObject({ wonAt: NOW, closedAt: NOW });
  });

  it('does nothing for a deal that is gone', async () => {
    expect(await duplicateDeal(db, { sourceId: 'none', id: 'copy', activityId: 'a1', author: USER, now: NOW })).toBe(ROW_GONE);
    expect(await entries()).toEqual([]);
  });
});

describe('importing deals', () => {
  const target = { pipelineId: 'main', organizationId: 'org', stageId: 'open1', ownerId: 'u1', now: NOW };

  it('writes every row in one transaction into the given stage', async () => {
    const count = await insertImportedDeals(db, [
      { id: 'i1', title: 'Первая', budget: 1234.5, description: null, comment: 'к' },
      { id: 'i2', title: 'Вторая', budget: null, description: 'о', comment: null },
    ], target);
    expect(count).toBe(2);
    expect(db.transactions).toBe(1);
    expect(await dealRow('i1')).toMatchObject({
      title: 'Первая', budget: 1234.5, budgetOriginal: 1234.5, budgetCurrency: 'RUB', comment: 'к', stageId: 'open1', pipelineId: 'main',
      organizationId: 'org', ownerId: 'u1', stageChangedAt: NOW, createdAt: NOW, closedAt: null,
    });
    expect(await entries()).toEqual([]);
  });

  it('closes deals imported into a LOST first stage', async () => {
    await insertImportedDeals(db, [{ id: 'i1', title: 'Т', budget: null, description: null, comment: null }], { ...target, stageId: 'lost' });
    expect(await dealRow('i1')).toMatchObject({ wonAt: null, closedAt: NOW });
  });
});

describe('board queries', () => {
  it('read the default pipeline\'s stages and split deals by closedAt, newest first, from every pipeline', async () => {
    await db.execute(`INSERT INTO "Pipeline" (id, name, isDefault, "order") VALUES ('late', 'Б', 1, 5)`);
    await db.execute(`INSERT INTO "Stage" (id, name, type, "order", pipelineId) VALUES ('late1', 'x', 'OPEN', -1, 'late')`);
    await db.execute(`INSERT INTO "User" (id, name) VALUES ('u1', 'Анна')`);
    await db.execute(`INSERT INTO "Company" (id, name) VALUES ('c1', 'Ромашка')`);
    await db.execute(`INSERT INTO "Contact" (id, firstName, lastName) VALUES ('p1', NULL, 'Петров')`);
    await insertDeal('a', { updatedAt: '2026-05-02T00:00:00.000Z', ownerId: 'u1', companyId: 'c1', contactId: 'p1' });
    await insertDeal('b', { updatedAt: '2026-05-03T00:00:00.000Z', stageId: 'side', pipelineId: 'other' });
    await insertDeal('c', { updatedAt: '2026-05-04T00:00:00.000Z', stageId: 'won', closedAt: EARLIER });
    expect((await db.getAll<{ id: string }>(BOARD_STAGES_SQL)).map((s) => s.id)).toEqual(['open1', 'open2', 'won', 'lost']);
    const open = await db.getAll<Record<string, unknown>>(OPEN_DEALS_SQL);
    expect(open.map((d) => d.id)).toEqual(['b', 'a']);
    expect(open[1]).toMatchObject({ ownerName: 'Анна', companyName: 'Ромашка', contactName: 'Петров' });
    expect(open[0]).toMatchObject({ contactName: '' });
    expect((await db.getAll<{ id: string }>(CLOSED_DEALS_SQL)).map((d) => d.id)).toEqual(['c']);
  });
});
