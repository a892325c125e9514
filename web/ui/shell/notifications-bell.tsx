import { useRef, useState } from 'react';
import { Bell, ChevronDown } from 'lucide-react';
import { useSession } from '../../data/session/session-store';
import { AnchoredPopup } from '../kit/anchored-popup';
import { mergeClasses } from '../kit/merge-classes';
import { bellCountText } from './count-badge';
import { formatRelativeTime, parseNotificationLink, type BellNotification } from './notification-model';
import { useNotifications } from './use-notifications';

export type NotificationsBellProps = { onNavigate?: (tab: string, id?: string | null) => void };

export function NotificationsBell({ onNavigate }: NotificationsBellProps) {
  const { user } = useSession();
  const organizationId = typeof user?.organizationId === 'string' ? user.organizationId : null;
  const { items, unread, markRead, markEveryRead } = useNotifications(organizationId);
  const [open, setOpen] = useState(false);
  const [unfolded, setUnfolded] = useState<string | null>(null);
  const bubble = bellCountText(unread);
  const button = useRef<HTMLButtonElement>(null);

  function handleChoose(item: BellNotification) {
    if (!item.isRead) markRead(item.id);
    const target = parseNotificationLink(item.link);
    if (target && onNavigate) {
      onNavigate(target.tab, target.id);
      setOpen(false);
      return;
    }
    if (item.body !== null) setUnfolded((current) => (current === item.id ? null : item.id));
  }

  return (
    <div className="relative">
      <button
        ref={button}
        type="button"
        aria-label="Уведомления"
        title="Уведомления"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className="relative p-1.5 text-muted-foreground hover:bg-accent hover:text-foreground"
      >
        <Bell className="size-5" aria-hidden />
        {bubble !== null && (
          <span
            data-slot="bell-count"
            className="absolute -top-0.5 -right-0.5 flex h-4 min-w-4 items-center justify-center rounded-full bg-destructive px-1 text-[10px] font-semibold text-destructive-foreground"
          >
            {bubble}
          </span>
        )}
      </button>
      {open && (
        <AnchoredPopup
          anchor={button}
          onClose={() => setOpen(false)}
          role="dialog"
          aria-label="Уведомления"
          className="w-80 rounded-lg border bg-background shadow-lg"
        >
            <div className="flex items-center justify-between border-b px-3 py-2">
              <span className="text-sm font-semibold">Уведомления</span>
              {unread > 0 && (
                <button type="button" className="text-xs text-muted-foreground hover:text-foreground" onClick={markEveryRead}>
                  Прочитать все
                </button>
              )}
            </div>
            <div className="max-h-80 overflow-y-auto">
              {items.length === 0 ? (
                <p className="py-6 text-center text-sm text-muted-foreground">Пока нет уведомлений</p>
              ) : (
                items.map((item) => (
                  <NotificationRow key={item.id} item={item} unfolded={unfolded === item.id} onChoose={() => handleChoose(item)} />
                ))
              )}
            </div>
        </AnchoredPopup>
      )}
    </div>
  );
}

type NotificationRowProps = { item: BellNotification; unfolded: boolean; onChoose: () => void };

function NotificationRow({ item, unfolded, onChoose }: NotificationRowProps) {
  return (
    <button
      type="button"
      data-slot="notification"
      data-unread={item.isRead ? undefined : 'true'}
      onClick={onChoose}
      className={mergeClasses('flex w-full items-start gap-2 px-3 py-2 text-left hover:bg-accent', !item.isRead && 'bg-accent/40')}
    >
      <span className={mergeClasses('mt-1.5 size-2 shrink-0 rounded-full', item.isRead ? 'invisible' : 'bg-primary')} aria-hidden />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="flex items-start gap-1">
          <span className="flex-1 text-sm leading-snug">{item.title}</span>
          {item.body !== null && (
            <ChevronDown className={mergeClasses('size-4 shrink-0 transition-transform', unfolded && 'rotate-180')} aria-hidden />
          )}
        </span>
        <span className="text-xs text-muted-foreground">{formatRelativeTime(item.createdAt)}</span>
        {unfolded && item.body !== null && (
          <span className="mt-1 bg-muted/60 p-2 text-xs leading-snug whitespace-pre-line text-foreground/80">{item.body}</span>
        )}
      </span>
    </button>
  );
}
