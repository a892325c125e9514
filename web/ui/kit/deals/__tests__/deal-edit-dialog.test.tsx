// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openMemoryDatabase, type MemoryDatabase } from '../../../../data/__tests__/sqlite-memory';
import { buttonByText, pressButton, render, settle, typeInto, type Rendered } from '../../__tests__/render';

// The dialog writes into a real SQLite; the live queries give what each test puts here.
const live = vi.hoisted(() => ({ db: null as unknown, rows: new Map<string, unknown[]>(), loading: new Set<string>() }));
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));
const session = vi.hoisted(() => ({ user: { id: 'u1', name: 'Анна' } as Record<string, unknown> | null }));

vi.mock('../../../../data/org-database', () => ({
  useDatabase: () => live.db,
  useLiveQuery: (sql: string) => {
    const key = [...live.rows.keys()].find((fragment) => sql.includes(fragment));
    const isLoading = [...live.loading].some((fragment) => sql.includes(fragment));
    return { data: key && !isLoading ? live.rows.get(key) : [], isLoading, error: null };
  },
}));
vi.mock('../../../../data/session/session-store', () => ({ getUser: () => session.user }));
vi.mock('../../toast', () => toasts);

const { DealEditDialog, DEAL_VANISHED_MESSAGE } = await import('../deal-edit-dialog');

const STORED = {
  id: 'd1', title: 'Поставка', description: null, comment: null, budget: 100, budgetCurrency: 'USD', companyId: null, contactId: null,
  stageId: 'won', customFields: '{"src":"Сайт"}', expectedCloseAt: '2025-03-05T00:00:00.000Z',
};

let db: MemoryDatabase;
let view: Rendered | null = null;
const onOpenChange = vi.fn();

const show = (dealId: string | null, open = true) => {
  const node = <DealEditDialog dealId={dealId} open={open} onOpenChange={onOpenChange} />;
  if (view) view.rerender(node);
  else view = render(node);
};

const field = (id: string) => document.getElementById(id) as HTMLInputElement;

const type = typeInto;
const press = pressButton;

beforeEach(async () => {
  db = await openMemoryDatabase();
  live.db = db;
  await db.execute(`INSERT INTO "Pipeline" (id, isDefault, "order", organizationId) VALUES ('main', 1, 0, 'org')`);
  await db.execute(`INSERT INTO "Stage" (id, name, type, "order", pipelineId) VALUES ('open1', 'Новая', 'OPEN', 0, 'main'), ('won', 'Успех', 'WON', 1, 'main')`);
  live.rows = new Map<string, unknown[]>([
    ['FROM "Pipeline" p WHERE', [{ pipelineId: 'main', organizationId: 'org', stageId: 'open1' }]],
    ['FROM "Stage" s', [{ id: 'open1', name: 'Новая', type: 'OPEN', order: 0 }, { id: 'won', name: 'Успех', type: 'WON', order: 1 }]],
    ['FROM "CustomFieldDef"', [{ id: 'f1', fieldKey: 'src', label: 'Источник', type: 'TEXT', options: null, order: 0 }]],
  ]);
  session.user = { id: 'u1', name: 'Анна' };
  live.loading.clear();
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

describe('DealEditDialog, editing', () => {
  beforeEach(async () => {
    await db.execute(`INSERT INTO "Deal" (id, title, budget, budgetCurrency, stageId, customFields) VALUES ('d1', 'Поставка', 100, 'USD', 'won', '{"src":"Сайт"}')`);
    live.rows.set('FROM "Deal" WHERE id', [STORED]);
  });

  it('fills once and keeps what the user typed when the row arrives again', async () => {
    show('d1');
    expect(document.querySelector('[role="dialog"] h2')?.textContent).toBe('Редактировать сделку');
    // The date field shows the stored UTC calendar day as dd.mm.yyyy.
    expect([field('deal-title').value, field('deal-budget').value, field('deal-expected-close').value, field('cf-f1').value]).toEqual([
      'Поставка', '100', '05.03.2025', 'Сайт',
    ]);
    type(field('deal-title'), 'Поставка станков');
    type(field('cf-f1'), 'Реклама');
    live.rows.set('FROM "Deal" WHERE id', [{ ...STORED, title: 'Чужая правка' }]);
    show('d1');
    expect(field('deal-title').value).toBe('Поставка станков');
    await press('Сохранить');
    expect(await db.getOptional(`SELECT title, budget, budgetCurrency, customFields, stageId FROM "Deal" WHERE id = 'd1'`)).toEqual({
      title: 'Поставка станков', budget: 100, budgetCurrency: 'USD', customFields: '{"src":"Реклама"}', stageId: 'won',
    });
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка обновлена');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('fills anew for another opening', () => {
    show('d1');
    type(field('deal-title'), 'черновик');
    show('d1', false);
    show('d1');
    expect(field('deal-title').value).toBe('Поставка');
  });

  it('says a deal deleted elsewhere is gone and saves nothing', async () => {
    show('d1');
    await db.execute(`DELETE FROM "Deal" WHERE id = 'd1'`);
    await press('Сохранить');
    expect(toasts.toastError).toHaveBeenCalledWith(DEAL_VANISHED_MESSAGE);
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    live.rows.set('FROM "Deal" WHERE id', []);
    show('d1');
    expect(buttonByText('Сохранить')?.disabled).toBe(true);
    expect(document.querySelector('[role="dialog"] p')?.textContent).toContain('Сделка удалена');
  });

  it('writes only the fields the user changed, keeping what another device changed meanwhile', async () => {
    show('d1');
    type(field('deal-budget'), '250');
    await db.execute(`UPDATE "Deal" SET title = 'С другого устройства', customFields = '{"src":"Звонок"}' WHERE id = 'd1'`);
    await press('Сохранить');
    expect(await db.getOptional(`SELECT title, budget, budgetOriginal, customFields FROM "Deal" WHERE id = 'd1'`)).toEqual({
      title: 'С другого устройства', budget: 250, budgetOriginal: 250, customFields: '{"src":"Звонок"}',
    });
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка обновлена');
  });

  it('writes a changed custom value onto the stored ones', async () => {
    live.rows.set('FROM "CustomFieldDef"', [
      { id: 'f1', fieldKey: 'src', label: 'Источник', type: 'TEXT', options: null, order: 0 },
      { id: 'f2', fieldKey: 'seg', label: 'Сегмент', type: 'TEXT', options: null, order: 1 },
    ]);
    show('d1');
    type(field('cf-f2'), 'Крупный');
    await db.execute(`UPDATE "Deal" SET customFields = '{"src":"Звонок"}' WHERE id = 'd1'`);
    await press('Сохранить');
    expect(await db.getOptional(`SELECT customFields FROM "Deal" WHERE id = 'd1'`)).toEqual({ customFields: '{"src":"Звонок","seg":"Крупный"}' });
  });

  it('closes a save that changed nothing with its success text, writing only the time', async () => {
    show('d1');
    db.statements.length = 0;
    await press('Сохранить');
    expect(db.statements.filter((statement) => statement.sql.startsWith('UPDATE')).map((statement) => statement.sql)).toEqual([
      'UPDATE "Deal" SET "updatedAt" = ? WHERE id = ?',
    ]);
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка обновлена');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('shows the loading state until its row is there, then fills once', () => {
    live.loading.add('FROM "Deal" WHERE id');
    show('d1');
    expect(field('deal-title')).toBeNull();
    expect(document.querySelector('[data-slot="edit-form-loading"]')).not.toBeNull();
    expect(buttonByText('Сохранить')?.disabled).toBe(true);
    live.loading.delete('FROM "Deal" WHERE id');
    show('d1');
    expect(field('deal-title').value).toBe('Поставка');
    expect(buttonByText('Сохранить')?.disabled).toBe(false);
  });

  it('saves while the pickers and the field definitions are still loading, keeping the stored values they hold', async () => {
    await db.execute(`UPDATE "Deal" SET companyId = 'c1', contactId = 'p1' WHERE id = 'd1'`);
    live.rows.set('FROM "Deal" WHERE id', [{ ...STORED, companyId: 'c1', contactId: 'p1' }]);
    for (const query of ['FROM "CustomFieldDef"', 'FROM "Company"', 'FROM "Contact"']) live.loading.add(query);
    show('d1');
    type(field('deal-title'), 'Поставка станков');
    expect(buttonByText('Сохранить')?.disabled).toBe(false);
    act(() => {
      field('deal-title').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    });
    await settle();
    expect(await db.getOptional(`SELECT title, companyId, contactId, customFields FROM "Deal" WHERE id = 'd1'`)).toEqual({
      title: 'Поставка станков', companyId: 'c1', contactId: 'p1', customFields: '{"src":"Сайт"}',
    });
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка обновлена');
  });

  it('writes only the mended title of a synced deal without one, keeping the rest as another device left it', async () => {
    await db.execute(`UPDATE "Deal" SET title = NULL WHERE id = 'd1'`);
    live.rows.set('FROM "Deal" WHERE id', [{ ...STORED, title: null }]);
    show('d1');
    type(field('deal-title'), 'Поставка');
    await db.execute(`UPDATE "Deal" SET budget = 900, customFields = '{"src":"Звонок"}', expectedCloseAt = NULL WHERE id = 'd1'`);
    db.statements.length = 0;
    await press('Сохранить');
    expect(await db.getOptional(`SELECT title, budget, customFields, expectedCloseAt FROM "Deal" WHERE id = 'd1'`)).toEqual({
      title: 'Поставка', budget: 900, customFields: '{"src":"Звонок"}', expectedCloseAt: null,
    });
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка обновлена');
  });

  it('refuses a close date that does not exist, with the field’s message, writing nothing', async () => {
    show('d1');
    type(field('deal-expected-close'), '31.02.2025');
    await press('Сохранить');
    expect(document.querySelector('[data-slot="date-field-error"]')?.textContent).toBe('Такой даты нет');
    expect(await db.getOptional(`SELECT expectedCloseAt, updatedAt FROM "Deal" WHERE id = 'd1'`)).toEqual({ expectedCloseAt: null, updatedAt: null });
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it('refuses a budget that is no number and keeps the form', async () => {
    show('d1');
    type(field('deal-budget'), '12 тыс');
    await press('Сохранить');
    expect(toasts.toastError).toHaveBeenCalledWith('Бюджет: введите число');
    expect(await db.getOptional(`SELECT budget FROM "Deal" WHERE id = 'd1'`)).toEqual({ budget: 100 });
    expect(field('deal-budget').value).toBe('12 тыс');
    expect(onOpenChange).not.toHaveBeenCalled();
  });
});

describe('DealEditDialog, creating', () => {
  it('creates one deal with its entry in the first stage, however often it is pressed', async () => {
    show(null);
    expect(buttonByText('Создать')?.disabled).toBe(true);
    type(field('deal-title'), ' Поставка ');
    type(field('deal-budget'), '1 500,5');
    act(() => {
      buttonByText('Создать')?.click();
      buttonByText('Создать')?.click();
    });
    await settle();
    expect(await db.getAll(`SELECT title, budget, stageId, ownerId, pipelineId, closedAt FROM "Deal"`)).toEqual([
      { title: 'Поставка', budget: 1500.5, stageId: 'open1', ownerId: 'u1', pipelineId: 'main', closedAt: null },
    ]);
    expect(await db.getAll(`SELECT type, authorName FROM "DealActivity"`)).toEqual([{ type: 'CREATED', authorName: 'Анна' }]);
    expect(toasts.toastSuccess).toHaveBeenCalledTimes(1);
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Сделка создана');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('takes the first stage when the stages arrive after opening, keeping the typed title', () => {
    const stages = live.rows.get('FROM "Stage" s') ?? [];
    live.rows.set('FROM "Stage" s', []);
    show(null);
    type(field('deal-title'), 'Ранняя');
    expect(buttonByText('Создать')?.disabled).toBe(true);
    live.rows.set('FROM "Stage" s', stages);
    show(null);
    expect(field('deal-title').value).toBe('Ранняя');
    expect(buttonByText('Создать')?.disabled).toBe(false);
  });

  it('refuses to create without a signed-in user, writing nothing', async () => {
    session.user = null;
    show(null);
    type(field('deal-title'), 'Поставка');
    await press('Создать');
    expect(toasts.toastError).toHaveBeenCalledWith('Нет воронки по умолчанию или пользователя — создание недоступно');
    expect(await db.getAll(`SELECT id FROM "Deal"`)).toEqual([]);
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it('keeps the form open and typed when the write fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    db.failNext('INSERT INTO "DealActivity"');
    show(null);
    type(field('deal-title'), 'Поставка');
    await press('Создать');
    expect(toasts.toastError).toHaveBeenCalledWith('Не удалось сохранить изменения');
    expect(await db.getAll(`SELECT id FROM "Deal"`)).toEqual([]);
    expect(field('deal-title').value).toBe('Поставка');
    expect(buttonByText('Создать')?.disabled).toBe(false);
    log.mockRestore();
  });
});
