// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openMemoryDatabase, type MemoryDatabase } from '../../../../data/__tests__/sqlite-memory';
import { buttonByText, pressButton, render, settle, typeInto, type Rendered } from '../../__tests__/render';

// Lead rows by id; `stale` plays a live query that still hands over the previous lead's row for a new id.
const live = vi.hoisted(() => ({ db: null as unknown, leads: [] as { id: string; name: string; email: string | null }[], stale: null as unknown, loading: false }));
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));

vi.mock('../../../../data/org-database', () => ({
  useDatabase: () => live.db,
  useLiveQuery: (sql: string, parameters: unknown[] = []) => {
    if (!sql.includes('FROM "Lead" WHERE id')) return { data: [], isLoading: false, error: null };
    if (live.stale) return { data: [live.stale], isLoading: live.loading, error: null };
    if (live.loading) return { data: [], isLoading: true, error: null };
    return { data: live.leads.filter((lead) => lead.id === parameters[0]), isLoading: false, error: null };
  },
}));
vi.mock('../../../../data/session/session-store', () => ({ getUser: () => ({ id: 'u1' }) }));
vi.mock('../../toast', () => toasts);

const { LeadEditDialog, LEAD_VANISHED_MESSAGE } = await import('../lead-edit-dialog');

const lead = (id: string, name: string, email: string | null = null) => ({
  id, name, email, phone: null, source: 'OTHER', status: 'NEW', message: null, contactId: null,
});

let db: MemoryDatabase;
let view: Rendered | null = null;
const onOpenChange = vi.fn();

const show = (leadId: string | null) => {
  const node = <LeadEditDialog leadId={leadId} open onOpenChange={onOpenChange} />;
  if (view) view.rerender(node);
  else view = render(node);
};

const field = (id: string) => document.getElementById(id) as HTMLInputElement | null;

const ctrlEnter = async () => {
  act(() => {
    document.querySelector('[data-slot="lead-edit-dialog"]')?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
  });
  await settle();
};

const stored = () => db.getAll(`SELECT id, name, email FROM "Lead" ORDER BY id`);

beforeEach(async () => {
  db = await openMemoryDatabase();
  live.db = db;
  live.stale = null;
  live.loading = false;
  live.leads = [lead('l1', 'Иван', 'ivan@a.ru'), lead('l2', 'Пётр', 'petr@b.ru')];
  for (const row of live.leads) await db.execute(`INSERT INTO "Lead" (id, name, email) VALUES (?, ?, ?)`, [row.id, row.name, row.email]);
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

describe('LeadEditDialog', () => {
  it.each([
    ['its query still loading', { loading: true, stale: null }],
    ['the previous lead’s row still handed over', { loading: false, stale: lead('l1', 'Иван', 'ivan@a.ru') }],
  ])('switched to another lead while open, shows the loading state with %s and Ctrl+Enter writes nothing', async (_case, state) => {
    show('l1');
    typeInto(field('lead-name')!, 'Иван Иванов');
    Object.assign(live, state);
    show('l2');
    expect(field('lead-name')).toBeNull();
    expect(document.querySelector('[data-slot="edit-form-loading"]')).not.toBeNull();
    expect(buttonByText('Сохранить')?.disabled).toBe(true);
    await ctrlEnter();
    expect(await stored()).toEqual([
      { id: 'l1', name: 'Иван', email: 'ivan@a.ru' },
      { id: 'l2', name: 'Пётр', email: 'petr@b.ru' },
    ]);
    Object.assign(live, { loading: false, stale: null });
    show('l2');
    expect(field('lead-name')?.value).toBe('Пётр');
  });

  it('shows the loading state from create to edit, then the created lead', () => {
    show(null);
    typeInto(field('lead-name')!, 'Новый');
    live.loading = true;
    show('l2');
    expect(field('lead-name')).toBeNull();
    live.loading = false;
    show('l2');
    expect(field('lead-name')?.value).toBe('Пётр');
  });

  it('writes only the changed field and says a lead deleted meanwhile is gone', async () => {
    show('l1');
    typeInto(field('lead-phone')!, '+7 900');
    await db.execute(`UPDATE "Lead" SET email = 'new@a.ru' WHERE id = 'l1'`);
    await pressButton('Сохранить');
    expect(await db.getOptional(`SELECT name, email, phone FROM "Lead" WHERE id = 'l1'`)).toEqual({ name: 'Иван', email: 'new@a.ru', phone: '+7 900' });
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Лид обновлён');

    vi.resetAllMocks();
    show('l2');
    typeInto(field('lead-name')!, 'Пётр Петров');
    await db.execute(`DELETE FROM "Lead" WHERE id = 'l2'`);
    await pressButton('Сохранить');
    expect(toasts.toastError).toHaveBeenCalledWith(LEAD_VANISHED_MESSAGE);
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(await db.getAll(`SELECT id FROM "Lead" WHERE id = 'l2'`)).toEqual([]);
  });
});
