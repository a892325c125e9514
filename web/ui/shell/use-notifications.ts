import { useCallback, useEffect, useState } from 'react';
import { BackendApi } from '../../data/session/backend-api';
import { markAllRead, markOneRead, normalizeNotifications, normalizeUnread, type BellNotification } from './notification-model';

export const NOTIFICATIONS_POLL_MS = 60_000;

export type NotificationsState = { items: BellNotification[]; unread: number };
type OrgState = NotificationsState & { organizationId: string | null };

// Loads at once and every minute for the organisation; an answer that arrives after the
// organisation changed belongs to the previous one and is dropped.
export function useNotifications(organizationId: string | null) {
  const [state, setState] = useState<OrgState>({ organizationId, items: [], unread: 0 });

  useEffect(() => {
    let current = true;
    const load = () => {
      BackendApi.fetchNotifications().then(
        (answer) => {
          if (!current) return;
          setState({ organizationId, items: normalizeNotifications(answer?.items), unread: normalizeUnread(answer?.unread) });
        },
        () => undefined,
      );
    };
    load();
    const timer = setInterval(load, NOTIFICATIONS_POLL_MS);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [organizationId]);

  const markRead = useCallback((id: string) => {
    setState((previous) => ({ ...previous, items: markOneRead(previous.items, id), unread: Math.max(0, previous.unread - 1) }));
    BackendApi.markNotificationsRead(id).catch(() => undefined);
  }, []);

  const markEveryRead = useCallback(() => {
    setState((previous) => ({ ...previous, items: markAllRead(previous.items), unread: 0 }));
    BackendApi.markNotificationsRead().catch(() => undefined);
  }, []);

  // Another organisation's list is never shown, also while the first answer for this one is pending.
  const shown = state.organizationId === organizationId ? state : { items: [], unread: 0 };
  return { items: shown.items, unread: shown.unread, markRead, markEveryRead };
}
