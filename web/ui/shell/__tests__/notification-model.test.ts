import { describe, expect, it } from 'vitest';
import { formatRelativeTime, markAllRead, markOneRead, normalizeNotifications, normalizeUnread, parseNotificationLink } from '../notification-model';

describe('parseNotificationLink', () => {
  it.each([
    ['/deals/42', { tab: 'deals', id: '42' }],
    ['/app/tasks/7#comments', { tab: 'tasks', id: '7' }],
    ['/my-day', { tab: 'tasks', id: null }],
    ['/deals/lead', { tab: 'deals', id: null }],
    ['/invoices/5', null],
    ['deal/abc?tab=notes', { tab: 'deals', id: 'abc' }],
    ['//contacts//c-1/', { tab: 'contacts', id: 'c-1' }],
    ['/company', { tab: 'companies', id: null }],
    ['/constructor/1', null],
    ['/toString/1', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%s', (link, expected) => {
    expect(parseNotificationLink(link)).toEqual(expected);
  });
});

describe('formatRelativeTime', () => {
  const now = Date.parse('2026-05-10T12:00:00.000Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [ago(59_000), 'только что'],
    [ago(-3_600_000), 'только что'],
    [ago(60_000), '1 мин назад'],
    [ago(59 * 60_000 + 59_000), '59 мин назад'],
    [ago(61 * 60_000), '1 ч назад'],
    [ago(23 * 3_600_000 + 59 * 60_000), '23 ч назад'],
    [ago(49 * 3_600_000), '2 дн назад'],
    ['2026-05-10T11:00:00+03:00', '4 ч назад'],
    ['not a date', '—'],
    ['May 5', '—'],
    ['2026-13-45T99:00:00Z', '—'],
    [null, '—'],
    [1715342400000, '—'],
  ])('%s gives %s', (iso, expected) => {
    expect(formatRelativeTime(iso, now)).toBe(expected);
  });
});

describe('bell answer', () => {
  it('keeps only entries it can show', () => {
    const items = normalizeNotifications([
      { id: 'a', title: 'T', body: 'B', link: '/deals/1', isRead: false, createdAt: 'x' },
      { id: 7, title: 5 },
      { title: 'no id' },
      null,
      'text',
    ]);
    expect(items).toEqual([
      { id: 'a', title: 'T', body: 'B', link: '/deals/1', isRead: false, createdAt: 'x' },
      { id: '7', title: '', body: null, link: null, isRead: false, createdAt: undefined },
    ]);
    expect(normalizeNotifications({ items: [] })).toEqual([]);
  });

  it.each([[3, 3], [-1, 0], [Number.NaN, 0], ['4', 0], [undefined, 0], [2.7, 2]])('unread %s reads as %s', (value, expected) => {
    expect(normalizeUnread(value)).toBe(expected);
  });

  it('marks one or all read', () => {
    const items = normalizeNotifications([{ id: 'a' }, { id: 'b' }]);
    expect(markOneRead(items, 'b').map((i) => i.isRead)).toEqual([false, true]);
    expect(markAllRead(items).every((i) => i.isRead)).toBe(true);
  });
});
