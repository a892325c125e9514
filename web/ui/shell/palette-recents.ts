// Records recently opened from the command palette, per organisation, newest first.
import { isPaletteRecordKind, type PaletteRecordKind } from './palette-kinds';

export type RecentEntry = { type: PaletteRecordKind; id: string; label: string };

export const RECENTS_LIMIT = 8;
const KEY_PREFIX = 'norvane.recents.';

type RecentsStorage = Pick<Storage, 'getItem' | 'setItem'>;

function defaultStorage(): RecentsStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function isRecentEntry(value: unknown): value is RecentEntry {
  if (value === null || typeof value !== 'object') return false;
  const { type, id, label } = value as Record<string, unknown>;
  return isPaletteRecordKind(type) && typeof id === 'string' && id !== '' && typeof label === 'string';
}

function read(org: string | null | undefined, storage: RecentsStorage | null = defaultStorage()): RecentEntry[] {
  if (!org || !storage) return [];
  try {
    const parsed: unknown = JSON.parse(storage.getItem(KEY_PREFIX + org) ?? 'null');
    if (!Array.isArray(parsed)) return [];
    return parsed.filter(isRecentEntry).map(({ type, id, label }) => ({ type, id, label }));
  } catch {
    return [];
  }
}

function push(org: string | null | undefined, entry: RecentEntry, storage: RecentsStorage | null = defaultStorage()): void {
  if (!org || !storage) return;
  const rest = read(org, storage).filter((item) => !(item.type === entry.type && item.id === entry.id));
  const next = [{ type: entry.type, id: entry.id, label: entry.label }, ...rest].slice(0, RECENTS_LIMIT);
  try {
    storage.setItem(KEY_PREFIX + org, JSON.stringify(next));
  } catch {
    // A full or refused storage only loses the recents.
  }
}

export const paletteRecents = { read, push };
