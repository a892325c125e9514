import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import { updateRule } from '../../records/automations';
import { updateCatalogItem } from '../../records/catalog';
import { updateCompany } from '../../records/companies';
import { updateContact } from '../../records/contacts';
import { updateDealFields } from '../../records/deal-edit';
import { updateLead } from '../../records/leads';
import { updateProjectFields } from '../../records/projects';
import { updateTaskFields } from '../../records/tasks';
import { updateTeamMember } from '../../records/team';
import { updateTimeEntry } from '../../records/time-entries';
import { insertRows } from '../../__tests__/admin-tables';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
const BEFORE = '2026-05-01T08:00:00.000Z';
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

type Case = {
  table: string;
  /** The stored row: one column the dialog changes, one that another device changed meanwhile. */
  stored: Record<string, unknown>;
  write: (id: string) => Promise<unknown>;
  /** The row afterwards: the changed column set, the other one kept. */
  after: Record<string, unknown>;
  /** Tables without updatedAt get no time. */
  stamped: boolean;
  /** The save of a dialog in which nothing changed. */
  unchanged: (id: string) => Promise<unknown>;
};

const CASES: Case[] = [
  {
    table: 'Company',
    stored: { name: 'Имя с другого устройства', phone: '1' },
    write: (id) => updateCompany(db, id, { phone: '2' }, NOW),
    after: { name: 'Имя с другого устройства', phone: '2' },
    stamped: true,
    unchanged: (id) => updateCompany(db, id, {}, NOW),
  },
  {
    table: 'Contact',
    stored: { firstName: 'Анна', email: 'set@elsewhere.ru' },
    write: (id) => updateContact(db, id, { firstName: 'Аня' }, NOW),
    after: { firstName: 'Аня', email: 'set@elsewhere.ru' },
    stamped: true,
    unchanged: (id) => updateContact(db, id, {}, NOW),
  },
  {
    table: 'Lead',
    stored: { name: 'Лид', status: 'NEW' },
    write: (id) => updateLead(db, id, { status: 'CONTACTED' }, NOW),
    after: { name: 'Лид', status: 'CONTACTED' },
    stamped: true,
    unchanged: (id) => updateLead(db, id, {}, NOW),
  },
  {
    table: 'Project',
    stored: { name: 'Проект', budget: 1, budgetOriginal: 1 },
    write: (id) => updateProjectFields(db, id, { budget: 5 }, NOW),
    after: { name: 'Проект', budget: 5, budgetOriginal: 5 },
    stamped: true,
    unchanged: (id) => updateProjectFields(db, id, {}, NOW),
  },
  {
    table: 'Task',
    stored: { title: 'Задача', priority: 'LOW' },
    write: (id) => updateTaskFields(db, id, { priority: 'HIGH' }, NOW),
    after: { title: 'Задача', priority: 'HIGH' },
    stamped: true,
    unchanged: (id) => updateTaskFields(db, id, {}, NOW),
  },
  {
    table: 'Deal',
    stored: { title: 'Сделка', customFields: '{"a":1}', budget: 10, budgetOriginal: 10 },
    write: (id) => updateDealFields(db, id, { budget: 20 }, NOW),
    after: { title: 'Сделка', customFields: '{"a":1}', budget: 20, budgetOriginal: 20 },
    stamped: true,
    unchanged: (id) => updateDealFields(db, id, {}, NOW, { definitions: [], values: {} }),
  },
  {
    // A changed currency takes the budget stored now as the original, also one set on another device.
    table: 'Deal',
    stored: { title: 'Сделка', budget: 30, budgetOriginal: 10, budgetCurrency: 'RUB' },
    write: (id) => updateDealFields(db, id, { budgetCurrency: 'USD' }, NOW),
    after: { title: 'Сделка', budget: 30, budgetOriginal: 30, budgetCurrency: 'USD' },
    stamped: true,
    unchanged: (id) => updateDealFields(db, id, {}, NOW),
  },
  {
    table: 'TimeLog',
    stored: { durationSeconds: 60, description: 'с другого устройства' },
    write: (id) => updateTimeEntry(db, id, { durationSeconds: 120 }, NOW),
    after: { durationSeconds: 120, description: 'с другого устройства' },
    stamped: true,
    unchanged: (id) => updateTimeEntry(db, id, {}, NOW),
  },
  {
    table: 'ServiceItem',
    stored: { name: 'Аудит', price: 100 },
    write: (id) => updateCatalogItem(db, id, { price: 150 }),
    after: { name: 'Аудит', price: 150 },
    stamped: false,
    unchanged: (id) => updateCatalogItem(db, id, {}),
  },
  {
    table: 'User',
    stored: { jobTitle: 'Менеджер', hourlyRate: 100 },
    write: (id) => updateTeamMember(db, id, { hourlyRate: 200 }),
    after: { jobTitle: 'Менеджер', hourlyRate: 200 },
    stamped: false,
    unchanged: (id) => updateTeamMember(db, id, {}),
  },
  {
    table: 'AutomationRule',
    stored: { name: 'Правило', isActive: 1 },
    write: (id) => updateRule(db, id, { isActive: 0 }, NOW),
    after: { name: 'Правило', isActive: 0 },
    stamped: true,
    unchanged: (id) => updateRule(db, id, {}, NOW),
  },
];

const updates = () => db.statements.filter((statement) => statement.sql.startsWith('UPDATE'));

describe('the edit dialogs’ writes', () => {
  it.each(CASES)('$table: a row gone resolves to ROW_GONE and writes nothing', async ({ write }) => {
    expect(await write('gone')).toBe(ROW_GONE);
    expect(updates()).toEqual([]);
  });

  it.each(CASES)('$table: only the changed fields are written, in one transaction', async ({ table, stored, write, after, stamped }) => {
    await insertRows(db, table, [{ id: 'r1', ...stored, ...(stamped ? { updatedAt: BEFORE } : {}) }]);
    const transactions = db.transactions;
    expect(await write('r1')).toBeUndefined();
    expect(db.transactions).toBe(transactions + 1);
    expect(updates().every((statement) => statement.inTransaction)).toBe(true);
    const columns = [...Object.keys(after), ...(stamped ? ['updatedAt'] : [])];
    const [row] = await db.getAll<Record<string, unknown>>(`SELECT ${columns.map((c) => `"${c}"`).join(', ')} FROM "${table}"`);
    expect(row).toEqual({ ...after, ...(stamped ? { updatedAt: NOW } : {}) });
  });

  it.each(CASES)('$table: a save with nothing changed writes only the time, or nothing without one', async ({ table, stored, stamped, unchanged }) => {
    await insertRows(db, table, [{ id: 'r1', ...stored, ...(stamped ? { updatedAt: BEFORE } : {}) }]);
    expect(await unchanged('r1')).toBeUndefined();
    const [row] = await db.getAll<Record<string, unknown>>(`SELECT * FROM "${table}"`);
    expect(row).toMatchObject({ ...stored, ...(stamped ? { updatedAt: NOW } : {}) });
    expect(updates().map((statement) => statement.sql)).toEqual(stamped ? [`UPDATE "${table}" SET "updatedAt" = ? WHERE id = ?`] : []);
    expect(await unchanged('gone')).toBe(ROW_GONE);
  });
});
