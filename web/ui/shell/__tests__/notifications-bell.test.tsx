// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, type Rendered } from '../../kit/__tests__/render';

const api = vi.hoisted(() => ({ fetchNotifications: vi.fn(), markNotificationsRead: vi.fn() }));
vi.mock('../../../data/session/backend-api', () => ({ BackendApi: api }));
vi.mock('../../../data/session/session-store', () => ({ useSession: () => ({ token: 't', user: { organizationId: 'org-a' } }) }));

const { NotificationsBell } = await import('../notifications-bell');

const NOW = new Date().toISOString();
const ITEMS = [
  { id: 'n1', title: 'Сделка назначена', link: '/deals/42', isRead: false, createdAt: NOW },
  { id: 'n2', title: 'Счёт оплачен', body: 'Счёт СЧ-7\nоплачен полностью', link: '/invoices/7', isRead: false, createdAt: NOW },
  { id: 'n3', title: 'Напоминание', body: 'Позвонить клиенту', isRead: true, createdAt: 'вчера' },
];

let view: Rendered | null = null;
beforeEach(() => {
  api.fetchNotifications.mockResolvedValue({ items: ITEMS, unread: 2 });
  api.markNotificationsRead.mockResolvedValue(undefined);
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

async function show(onNavigate?: (tab: string, id?: string | null) => void) {
  view = render(<NotificationsBell onNavigate={onNavigate} />);
  await settle();
}

const bell = () => document.querySelector<HTMLButtonElement>('button[aria-label="Уведомления"]');
const bubble = () => document.querySelector('[data-slot="bell-count"]')?.textContent ?? null;
const row = (title: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[data-slot="notification"]')].find((r) => r.textContent?.includes(title)) ?? null;
const panel = () => document.querySelector('[role="dialog"][aria-label="Уведомления"]');

describe('NotificationsBell', () => {
  it.each([
    [0, null],
    [9, '9'],
    [10, '9+'],
  ])('shows %s unread as %s', async (unread, text) => {
    api.fetchNotifications.mockResolvedValue({ items: [], unread });
    await show();
    expect(bubble()).toBe(text);
    expect(bell()?.getAttribute('title')).toBe('Уведомления');
  });

  it('opens a linked record, marks it read and closes the panel', async () => {
    const onNavigate = vi.fn();
    await show(onNavigate);
    click(bell());
    expect(buttonByText('Прочитать все')).not.toBeNull();
    click(row('Сделка назначена'));
    expect(onNavigate).toHaveBeenCalledWith('deals', '42');
    expect(api.markNotificationsRead).toHaveBeenCalledWith('n1');
    expect(bubble()).toBe('1');
    expect(panel()).toBeNull();
  });

  it('unfolds the body of a link that names no tab, one at a time, and folds it again', async () => {
    const onNavigate = vi.fn();
    await show(onNavigate);
    click(bell());
    click(row('Счёт оплачен'));
    expect(onNavigate).not.toHaveBeenCalled();
    expect(panel()).not.toBeNull();
    expect(row('Счёт оплачен')?.textContent).toContain('оплачен полностью');
    click(row('Напоминание'));
    expect(row('Счёт оплачен')?.textContent).not.toContain('оплачен полностью');
    expect(row('Напоминание')?.textContent).toContain('Позвонить клиенту');
    expect(api.markNotificationsRead).toHaveBeenCalledTimes(1);
    click(row('Напоминание'));
    expect(row('Напоминание')?.textContent).not.toContain('Позвонить клиенту');
  });

  it('does not follow links without a navigation function', async () => {
    await show();
    click(bell());
    click(row('Сделка назначена'));
    expect(panel()).not.toBeNull();
  });

  it('marks all read and hides the button, and shows the age or a dash', async () => {
    await show();
    click(bell());
    expect(row('Сделка назначена')?.textContent).toContain('только что');
    expect(row('Напоминание')?.textContent).toContain('—');
    click(buttonByText('Прочитать все'));
    expect(api.markNotificationsRead).toHaveBeenCalledWith();
    expect(bubble()).toBeNull();
    expect(buttonByText('Прочитать все')).toBeNull();
    expect(document.querySelectorAll('[data-unread="true"]')).toHaveLength(0);
  });

  it('says when there is nothing, and closes on a click beside the panel', async () => {
    api.fetchNotifications.mockResolvedValue({ items: [], unread: 0 });
    await show();
    click(bell());
    expect(panel()?.textContent).toContain('Пока нет уведомлений');
    click(document.querySelector('.fixed.inset-0'));
    expect(panel()).toBeNull();
  });
});
