// The seven record kinds the palette searches; each kind is also the tab that opens it.
import { Contact, FolderKanban, Handshake, Inbox, Receipt, Building2, ListTodo, type LucideIcon } from 'lucide-react';

export const PALETTE_RECORD_KIND_KEYS = ['deals', 'leads', 'companies', 'contacts', 'tasks', 'projects', 'invoices'] as const;

export type PaletteRecordKind = (typeof PALETTE_RECORD_KIND_KEYS)[number];

export const PALETTE_RECORD_KINDS: Record<PaletteRecordKind, { icon: LucideIcon; tag: string }> = {
  deals: { icon: Handshake, tag: 'Сделки' },
  leads: { icon: Inbox, tag: 'Лиды' },
  companies: { icon: Building2, tag: 'Компании' },
  contacts: { icon: Contact, tag: 'Контакты' },
  tasks: { icon: ListTodo, tag: 'Задачи' },
  projects: { icon: FolderKanban, tag: 'Проекты' },
  invoices: { icon: Receipt, tag: 'Счета' },
};

export function isPaletteRecordKind(value: unknown): value is PaletteRecordKind {
  return typeof value === 'string' && (PALETTE_RECORD_KIND_KEYS as readonly string[]).includes(value);
}
