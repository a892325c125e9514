import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import {
  bulkSetLeadStatus,
  convertLeadToDeal,
  emailKey,
  findDuplicateHints,
  insertImportedLeads,
  phoneKey,
  splitContactName,
  updateLead,
} from '../leads';
import { placeholders } from '../../database/sql-chunks';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
const USER = { id: 'u1', name: 'Анна Петрова', email: 'anna@example.ru' };
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

async function insert(table: string, row: Record<string, unknown>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(`INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${placeholders(columns.length)})`, Object.values(row));
}

async function seedPipeline(): Promise<void> {
  await insert('Pipeline', { id: 'p1', name: 'Продажи', isDefault: 1, order: 0, organizationId: 'org' });
  await insert('Stage', { id: 's2', name: 'Переговоры', order: 1, type: 'OPEN', pipelineId: 'p1' });
  await insert('Stage', { id: 's1', name: 'Выиграна', order: 0, type: 'WON', pipelineId: 'p1' });
}

function ids(prefix: string): () => string {
  let n = 0;
  return () => `${prefix}${++n}`;
}

describe('splitContactName', () => {
  it.each<[string | null, string, string | null]>([
    ['  Иван   Петров  ', 'Иван', 'Петров'],
    ['Иван', 'Иван', null],
    ['Анна Мария  фон Штайн', 'Анна', 'Мария фон Штайн'],
    ['   ', '—', null],
    [null, '—', null],
  ])('%j', (name, firstName, lastName) => {
    expect(splitContactName(name)).toEqual({ firstName, lastName });
  });
});

describe('duplicate keys', () => {
  it.each<[string, string | null]>([
    ['  Ivan@Example.RU ', 'ivan@example.ru'],
    ['   ', null],
    ['', null],
  ])('e-mail %j', (text, key) => expect(emailKey(text)).toBe(key));

  it.each<[string, string | null]>([
    ['+7 (916) 123-45-67', '9161234567'],
    ['8 916 123 45 67', '9161234567'],
    ['12345678901234', '5678901234'],
    ['916 123 45 6', null],
    ['', null],
  ])('phone %j', (text, key) => expect(phoneKey(text)).toBe(key));
});

describe('duplicate hints', () => {
  it('looks up open leads before contacts, by lower-cased e-mail or ten-digit run, six at most', async () => {
    for (let i = 1; i <= 5; i += 1) await insert('Lead', { id: `l${i}`, name: `Лид ${i}`, email: 'IVAN@example.ru', status: i % 2 ? 'NEW' : 'QUALIFIED' });
    await insert('Lead', { id: 'l6', name: 'Старый', email: 'ivan@example.ru', status: 'CONVERTED' });
    for (let i = 1; i <= 3; i += 1) await insert('Contact', { id: `c${i}`, firstName: `Контакт${i}`, phone: '+7 9161234567' });
    const hints = await findDuplicateHints(db, { email: 'ivan@example.ru', phone: '9161234567' });
    expect(hints.map((hint) => `${hint.kind} ${hint.label}`)).toEqual(['Лид Лид 1', 'Лид Лид 2', 'Лид Лид 3', 'Лид Лид 4', 'Лид Лид 5', 'Контакт Контакт1']);
    expect(hints[5].detail).toBe('+7 9161234567');
  });

  it('applies the open-status filter to the phone match too, and never matches a phone split by separators', async () => {
    await insert('Lead', { id: 'l1', name: 'Отклонён', phone: '9161234567', status: 'REJECTED' });
    await insert('Lead', { id: 'l2', name: 'Разделён', phone: '916-123-45-67', status: 'NEW' });
    await insert('Lead', { id: 'l3', email: 'x@y.ru', status: 'NEW' });
    await insert('Contact', { id: 'c1', email: 'z@y.ru' });
    expect(await findDuplicateHints(db, { email: null, phone: '9161234567' })).toEqual([]);
    expect(await findDuplicateHints(db, { email: 'x@y.ru', phone: null })).toEqual([{ kind: 'Лид', label: 'x@y.ru', detail: 'x@y.ru' }]);
    expect(await findDuplicateHints(db, { email: 'z@y.ru', phone: null })).toEqual([{ kind: 'Контакт', label: 'z@y.ru', detail: 'z@y.ru' }]);
  });
});

describe('convertLeadToDeal', () => {
  beforeEach(seedPipeline);

  const rows = async (table: string) => db.getAll<Record<string, unknown>>(`SELECT * FROM "${table}" ORDER BY id`);

  it('creates the contact, the deal in the first stage (closed as won, as that stage is), the converted lead and the feed entry in one transaction', async () => {
    await insert('Lead', {
      id: 'lead', name: '  Иван   Петров ', email: 'ivan@x.ru', phone: '+7 916', message: 'Нужен сайт', source: 'WEBSITE', status: 'NEW', organizationId: 'org',
    });
    const result = await convertLeadToDeal(db, 'lead', USER, { now: NOW, newId: ids('n') });
    expect(result).toEqual({ dealId: 'n2', alreadyConverted: false });
    expect(db.transactions).toBe(1);
    expect(await rows('Contact')).toEqual([
      expect.objectContaining({ id: 'n1', firstName: 'Иван', lastName: 'Петров', email: 'ivan@x.ru', phone: '+7 916', organizationId: 'org', createdAt: NOW }),
    ]);
    expect(await rows('Deal')).toEqual([
      expect.objectContaining({
        id: 'n2', title: 'Иван   Петров', description: 'Нужен сайт', budget: 0, budgetCurrency: 'RUB', budgetOriginal: 0, stageChangedAt: NOW,
        organizationId: 'org', pipelineId: 'p1', stageId: 's1', ownerId: 'u1', contactId: 'n1', companyId: null, wonAt: NOW, closedAt: NOW,
      }),
    ]);
    expect(await rows('Lead')).toEqual([expect.objectContaining({ status: 'CONVERTED', convertedDealId: 'n2', contactId: 'n1', updatedAt: NOW })]);
    expect(await rows('DealActivity')).toEqual([
      expect.objectContaining({ id: 'n3', type: 'CREATED', message: 'Сделка создана из лида · Лид', isPinned: 0, authorName: 'Анна Петрова', dealId: 'n2', createdAt: NOW }),
    ]);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['by exact e-mail', { email: 'a@x.ru', phone: '111' }, 'byEmail'],
    ['by phone when the e-mail differs in case', { email: 'A@X.RU', phone: '222' }, 'byPhone'],
    ['by phone when the e-mail is blank, not the contact with a blank e-mail', { email: '  ', phone: '222' }, 'byPhone'],
  ])('reuses the contact %s', async (_, lead, contactId) => {
    await insert('Contact', { id: 'blank', firstName: 'Пустой', email: '  ', phone: '  ' });
    await insert('Contact', { id: 'byEmail', firstName: 'Почта', email: 'a@x.ru' });
    await insert('Contact', { id: 'byPhone', firstName: 'Телефон', phone: '222' });
    await insert('Lead', { id: 'lead', name: 'Лид', status: 'NEW', ownerId: 'owner', ...lead });
    const { dealId } = await convertLeadToDeal(db, 'lead', USER, { now: NOW });
    expect((await rows('Contact')).length).toBe(3);
    expect(await db.getAll('SELECT contactId, ownerId FROM "Deal" WHERE id = ?', [dealId])).toEqual([{ contactId, ownerId: 'owner' }]);
  });

  it('does not match a blank phone to a contact with a blank phone', async () => {
    await insert('Contact', { id: 'blank', firstName: 'Пустой', phone: ' ' });
    await insert('Lead', { id: 'lead', status: 'NEW', phone: ' ' });
    await convertLeadToDeal(db, 'lead', USER, { now: NOW });
    expect((await rows('Contact')).length).toBe(2);
  });

  it.each<[string, Record<string, unknown>, string, string, string]>([
    ['an empty lead', {}, 'Новый лид', '—', 'Другое'],
    ['a campaign lead without name', { campaign: 'Весна', source: 'EMAIL' }, 'Лид из кампании «Весна»', '—', 'Email'],
    ['a WhatsApp lead', { name: 'Ольга', source: 'WHATSAPP' }, 'Ольга', 'Ольга', 'WhatsApp'],
    ['a referral lead', { name: 'Пётр', source: 'REFERRAL' }, 'Пётр', 'Пётр', 'Лид'],
  ])('titles and feed text of %s', async (_, lead, title, firstName, word) => {
    await insert('Lead', { id: 'lead', status: 'NEW', ...lead });
    await convertLeadToDeal(db, 'lead', { id: 'u1', email: 'anna@example.ru' }, { now: NOW });
    expect(await db.getAll('SELECT title FROM "Deal"')).toEqual([{ title }]);
    expect(await db.getAll('SELECT firstName, lastName FROM "Contact"')).toEqual([{ firstName, lastName: null }]);
    expect(await db.getAll('SELECT message, authorName FROM "DealActivity"')).toEqual([
      { message: `Сделка создана из лида · ${word}`, authorName: 'anna@example.ru' },
    ]);
  });

  it('makes one deal of two quick conversions of one lead', async () => {
    await insert('Lead', { id: 'lead', name: 'Иван', status: 'NEW' });
    const [first, second] = await Promise.all([convertLeadToDeal(db, 'lead', USER), convertLeadToDeal(db, 'lead', USER)]);
    expect(first.alreadyConverted).toBe(false);
    expect(second).toEqual({ dealId: first.dealId, alreadyConverted: true });
    expect((await rows('Deal')).length).toBe(1);
    expect((await rows('DealActivity')).length).toBe(1);
  });

  it('returns the existing deal of a converted lead without writing, and converts again one without a deal id', async () => {
    await insert('Lead', { id: 'done', status: 'CONVERTED', convertedDealId: 'd0' });
    await insert('Lead', { id: 'broken', status: 'CONVERTED', name: 'Снова' });
    db.statements.length = 0;
    expect(await convertLeadToDeal(db, 'done', USER)).toEqual({ dealId: 'd0', alreadyConverted: true });
    expect(db.statements.some((s) => /^\s*(INSERT|UPDATE)/.test(s.sql))).toBe(false);
    expect((await convertLeadToDeal(db, 'broken', USER)).alreadyConverted).toBe(false);
  });

  it.each<[string, () => Promise<void>, string]>([
    ['an unknown lead', async () => undefined, 'Лид не найден'],
    ['no default pipeline', async () => void (await db.execute('UPDATE "Pipeline" SET isDefault = 0')), 'Нет воронки по умолчанию'],
    ['a default pipeline without stages', async () => void (await db.execute('DELETE FROM "Stage"')), 'Нет воронки по умолчанию'],
  ])('refuses %s before writing', async (_, prepare, message) => {
    await prepare();
    if (message !== 'Лид не найден') await insert('Lead', { id: 'lead', status: 'NEW' });
    await expect(convertLeadToDeal(db, 'lead', USER)).rejects.toThrow(message);
    expect(db.transactions).toBe(0);
  });

  it('refuses a lead without owner when nobody is signed in', async () => {
    await insert('Lead', { id: 'lead', status: 'NEW' });
    await expect(convertLeadToDeal(db, 'lead', null)).rejects.toThrow('Не определён владелец сделки');
  });

  it('undoes every row when a statement inside fails', async () => {
    await insert('Lead', { id: 'lead', name: 'Иван', status: 'NEW' });
    db.failNext('INSERT INTO "DealActivity"');
    await expect(convertLeadToDeal(db, 'lead', USER)).rejects.toThrow('injected failure');
    expect([(await rows('Contact')).length, (await rows('Deal')).length]).toEqual([0, 0]);
    expect(await db.getAll('SELECT status, convertedDealId FROM "Lead"')).toEqual([{ status: 'NEW', convertedDealId: null }]);
  });
});

describe('lead writes', () => {
  it('sets the status of 450 leads by statements of 200, 200 and 50 ids in one transaction', async () => {
    const all = Array.from({ length: 450 }, (_, i) => `l${String(i).padStart(3, '0')}`);
    for (const id of all) await insert('Lead', { id, status: 'NEW' });
    db.statements.length = 0;
    await bulkSetLeadStatus(db, all, 'REJECTED', NOW);
    expect(db.transactions).toBe(1);
    expect(db.statements.map((s) => [s.parameters.length - 2, s.inTransaction])).toEqual([[200, true], [200, true], [50, true]]);
    expect(await db.getAll('SELECT COUNT(*) AS n FROM "Lead" WHERE status = ? AND updatedAt = ?', ['REJECTED', NOW])).toEqual([{ n: 450 }]);
  });

  it('imports only rows with a name, e-mail or phone, as new leads from other sources', async () => {
    const count = await insertImportedLeads(
      db,
      [
        { name: null, email: null, phone: null, message: 'только текст' },
        { name: null, email: null, phone: '+7 900', message: null },
      ],
      NOW,
      { newId: ids('i') },
    );
    expect(count).toBe(1);
    expect(await db.getAll('SELECT id, phone, source, status, organizationId FROM "Lead"')).toEqual([
      { id: 'i1', phone: '+7 900', source: 'OTHER', status: 'NEW', organizationId: null },
    ]);
    expect(await insertImportedLeads(db, [{ name: null, email: null, phone: null, message: 'x' }], NOW)).toBe(0);
  });

  it('reports a lead that vanished while its dialog was open instead of saving', async () => {
    const fields = { name: 'Иван', email: null, phone: null, source: 'OTHER', status: 'NEW', message: null, contactId: null };
    expect(await updateLead(db, 'gone', fields, NOW)).toBe(ROW_GONE);
    expect(db.statements.some((s) => s.sql.startsWith('UPDATE'))).toBe(false);
  });
});
