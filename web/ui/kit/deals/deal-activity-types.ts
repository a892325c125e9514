// How deal activity entries look: a label, an icon and a colour per type, and their time.
import { Activity, ArrowRight, Ban, MessageSquare, Sparkles, Trophy, type LucideIcon } from 'lucide-react';
import { parseInstant } from '../dates';
import { ownEntry } from '../label-lookup';

export type DealActivityTypeMeta = { label: string; icon: LucideIcon; colorClass: string };

export const DEAL_ACTIVITY_TYPES: Readonly<Record<string, DealActivityTypeMeta>> = {
  CREATED: { label: 'Создана', icon: Sparkles, colorClass: 'text-sky-500' },
  STAGE_CHANGED: { label: 'Смена стадии', icon: ArrowRight, colorClass: 'text-violet-500' },
  WON: { label: 'Выиграна', icon: Trophy, colorClass: 'text-emerald-500' },
  LOST: { label: 'Проиграна', icon: Ban, colorClass: 'text-rose-500' },
  NOTE: { label: 'Заметка', icon: MessageSquare, colorClass: 'text-muted-foreground' },
};

/** A type's look; an unknown type shows its own code with the generic icon. */
export function dealActivityTypeMeta(type: string | null | undefined): DealActivityTypeMeta {
  const code = type ?? '';
  return ownEntry(DEAL_ACTIVITY_TYPES, code) ?? { label: code, icon: Activity, colorClass: 'text-muted-foreground' };
}

export const LOST_REASON_PRESETS: readonly string[] = ['Цена', 'Ушли к конкуренту', 'Нет бюджета', 'Не выходят на связь', 'Не вовремя'];

const ACTIVITY_TIME: Intl.DateTimeFormatOptions = { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' };

/** "05.03, 14:07" in local time; "" for a text that is no instant. */
export function formatActivityTime(stored: string | null | undefined): string {
  const instant = parseInstant(stored);
  return instant ? instant.toLocaleString('ru-RU', ACTIVITY_TIME) : '';
}
