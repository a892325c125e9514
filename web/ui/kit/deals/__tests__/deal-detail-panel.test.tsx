// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openMemoryDatabase, type MemoryDatabase } from '../../../../data/__tests__/sqlite-memory';
import { buttonByText, pressButton, render, typeInto, type Rendered } from '../../__tests__/render';

const live = vi.hoisted(() => ({ db: null as unknown, rows: new Map<string, unknown[]>() }));
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));

vi.mock('../../../../data/org-database', () => ({
  useDatabase: () => live.db,
  useLiveQuery: (sql: string) => {
    const key = [...live.rows.keys()].find((fragment) => sql.includes(fragment));
    return { data: key ? live.rows.get(key) : [], isLoading: false, error: null };
  },
}));
vi.mock('../../../../data/session/session-store', () => ({ getUser: () => ({ id: 'u1', email: 'anna@example.com' }) }));
vi.mock('../../toast', () => toasts);

const { DealDetailPanel } = await import('../deal-detail-panel');

let db: MemoryDatabase;
let view: Rendered | null = null;
const show = () => {
  const node = <DealDetailPanel dealId="d1" organizationId="org" />;
  if (view) view.rerender(node);
  else view = render(node);
};
const byPlaceholder = (text: string) => document.querySelector<HTMLInputElement>(`input[placeholder="${text}"]`) as HTMLInputElement;

const type = typeInto;
const press = pressButton;

beforeEach(async () => {
  db = await openMemoryDatabase();
  live.db = db;
  await db.execute(`INSERT INTO "Deal" (id, title) VALUES ('d1', 'Поставка')`);
  live.rows = new Map<string, unknown[]>([
    ['FROM "Deal" d', [{ stageType: 'LOST', lostReason: 'Цена' }]],
    [
      'FROM "DealActivity"',
      [
        { id: 'a1', type: 'CREATED', message: 'Сделка создана', isPinned: 1, authorName: 'Анна', createdAt: '2026-05-10T08:00:00.000Z' },
        { id: 'a2', type: 'NOTE', message: 'Позвонить', isPinned: 0, authorName: 'Олег', createdAt: 'garbage' },
      ],
    ],
  ]);
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

describe('DealDetailPanel', () => {
  it('draws system entries without author or delete, notes with both', () => {
    show();
    const rows = [...document.querySelectorAll('[data-slot="deal-feed-entry"]')];
    expect(rows.map((row) => row.querySelector('p')?.textContent)).toEqual(['📌 Сделка создана', 'Олег: Позвонить']);
    expect(rows[0].querySelector('p')?.className).toContain('italic');
    expect(rows.map((row) => [...row.querySelectorAll('button')].map((button) => button.getAttribute('aria-label')))).toEqual([
      ['Открепить'],
      ['Закрепить', 'Удалить заметку'],
    ]);
    expect(rows[1].querySelectorAll('p')[1].textContent).toBe('');
  });

  it('empties the note input after a note, keeps it and says so when the write fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    show();
    type(byPlaceholder('Заметка по сделке…'), '  Перезвонить  ');
    await press('Добавить');
    expect(byPlaceholder('Заметка по сделке…').value).toBe('');
    expect(await db.getAll(`SELECT type, message, authorName, organizationId FROM "DealActivity"`)).toEqual([
      { type: 'NOTE', message: 'Перезвонить', authorName: 'anna@example.com', organizationId: 'org' },
    ]);
    db.failNext('INSERT INTO "DealActivity"');
    type(byPlaceholder('Заметка по сделке…'), 'Вторая');
    await press('Добавить');
    expect(byPlaceholder('Заметка по сделке…').value).toBe('Вторая');
    expect(toasts.toastError).toHaveBeenCalledWith('Не удалось сохранить изменения');
    log.mockRestore();
  });

  it('fills the lost reason once and saves a preset or the typed text', async () => {
    show();
    const input = () => byPlaceholder('Своя причина…');
    expect(input().value).toBe('Цена');
    type(input(), 'Дорого');
    live.rows.set('FROM "Deal" d', [{ stageType: 'LOST', lostReason: 'Другое' }]);
    show();
    expect(input().value).toBe('Дорого');
    await press('Ушли к конкуренту');
    expect(input().value).toBe('Ушли к конкуренту');
    expect(await db.getOptional(`SELECT lostReason FROM "Deal" WHERE id = 'd1'`)).toEqual({ lostReason: 'Ушли к конкуренту' });
    type(input(), '   ');
    await press('Сохранить');
    expect(await db.getOptional(`SELECT lostReason FROM "Deal" WHERE id = 'd1'`)).toEqual({ lostReason: null });
    live.rows.set('FROM "Deal" d', [{ stageType: 'OPEN', lostReason: null }]);
    show();
    expect(input()).toBeNull();
  });

  it('adds an estimate line with its read numbers and resets the inputs', async () => {
    show();
    expect(buttonByText('+')?.disabled).toBe(true);
    type(byPlaceholder('Позиция…'), 'Монтаж');
    type(document.querySelector('input[aria-label="Кол-во"]') as HTMLInputElement, '2.5');
    type(byPlaceholder('Цена'), '1 000,5');
    await press('+');
    expect(await db.getAll(`SELECT name, quantity, price, "order", organizationId, dealId FROM "DealItem"`)).toEqual([
      { name: 'Монтаж', quantity: 3, price: 1000.5, order: 0, organizationId: 'org', dealId: 'd1' },
    ]);
    expect([byPlaceholder('Позиция…').value, (document.querySelector('input[aria-label="Кол-во"]') as HTMLInputElement).value]).toEqual(['', '1']);
  });
});
