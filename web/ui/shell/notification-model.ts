// Pure parts of the notifications bell: links, ages and the backend answer.
import type { TabKey } from './tabs';

export const NOTIFICATION_LINK_ALIASES: Readonly<Record<string, TabKey>> = {
  deals: 'deals',
  deal: 'deals',
  tasks: 'tasks',
  task: 'tasks',
  'my-day': 'tasks',
  leads: 'leads',
  lead: 'leads',
  projects: 'projects',
  project: 'projects',
  companies: 'companies',
  company: 'companies',
  contacts: 'contacts',
  contact: 'contacts',
};

export type NotificationTarget = { tab: TabKey; id: string | null };

function aliasOf(piece: string): TabKey | null {
  return Object.prototype.hasOwnProperty.call(NOTIFICATION_LINK_ALIASES, piece) ? NOTIFICATION_LINK_ALIASES[piece] : null;
}

export function parseNotificationLink(link: string | null | undefined): NotificationTarget | null {
  if (typeof link !== 'string' || link === '') return null;
  const pieces = link.split(/[/?#]/).filter((piece) => piece !== '');
  const index = pieces.findIndex((piece) => aliasOf(piece) !== null);
  if (index < 0) return null;
  const tab = aliasOf(pieces[index]) as TabKey;
  const next = pieces[index + 1];
  const id = next !== undefined && aliasOf(next) === null ? next : null;
  return { tab, id };
}

const ISO_INSTANT = /^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}(:?\d{2})?)?)?$/;

export function formatRelativeTime(iso: unknown, now: number = Date.now()): string {
  if (typeof iso !== 'string' || !ISO_INSTANT.test(iso.trim())) return '—';
  const time = Date.parse(iso.trim());
  if (!Number.isFinite(time)) return '—';
  const minutes = Math.floor((now - time) / 60_000);
  if (minutes < 1) return 'только что';
  if (minutes < 60) return `${minutes} мин назад`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} ч назад`;
  return `${Math.floor(hours / 24)} дн назад`;
}

export type BellNotification = {
  id: string;
  title: string;
  body: string | null;
  link: string | null;
  isRead: boolean;
  createdAt: unknown;
};

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// The bell sits outside the screens' error boundary: keep only entries it can show.
export function normalizeNotifications(items: unknown): BellNotification[] {
  if (!Array.isArray(items)) return [];
  const result: BellNotification[] = [];
  for (const item of items) {
    if (item === null || typeof item !== 'object') continue;
    const raw = item as Record<string, unknown>;
    const id = typeof raw.id === 'number' && Number.isFinite(raw.id) ? String(raw.id) : raw.id;
    if (typeof id !== 'string' || id === '') continue;
    result.push({
      id,
      title: typeof raw.title === 'string' ? raw.title : '',
      body: textOrNull(raw.body),
      link: textOrNull(raw.link),
      isRead: raw.isRead === true,
      createdAt: raw.createdAt,
    });
  }
  return result;
}

export function normalizeUnread(unread: unknown): number {
  return typeof unread === 'number' && Number.isFinite(unread) && unread > 0 ? Math.floor(unread) : 0;
}

export function markOneRead(items: readonly BellNotification[], id: string): BellNotification[] {
  return items.map((item) => (item.id === id ? { ...item, isRead: true } : item));
}

export function markAllRead(items: readonly BellNotification[]): BellNotification[] {
  return items.map((item) => (item.isRead ? item : { ...item, isRead: true }));
}
