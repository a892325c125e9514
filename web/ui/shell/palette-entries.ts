// The list the palette shows for a query: commands, found records and recents.
import type { LucideIcon } from 'lucide-react';
import { PALETTE_RECORD_KINDS, type PaletteRecordKind } from './palette-kinds';
import type { RecentEntry } from './palette-recents';
import { PALETTE_RESULT_ORDER, type SearchRow } from './palette-search';

export type PaletteCommand = { id: string; label: string; icon: LucideIcon; keywords?: string; run: () => void };

export type PaletteEntry = { key: string; icon: LucideIcon; label: string; sub: string | null; tag: string; run: () => void };

export type PaletteListInput = {
  query: string;
  commands: readonly PaletteCommand[];
  records: Partial<Record<PaletteRecordKind, readonly SearchRow[]>>;
  recents: readonly RecentEntry[];
  allowedKinds: readonly PaletteRecordKind[];
  openRecord: (entry: RecentEntry) => void;
};

export function matchingCommands(commands: readonly PaletteCommand[], lowered: string): PaletteCommand[] {
  if (lowered === '') return [...commands];
  return commands.filter(
    (command) => command.label.toLowerCase().includes(lowered) || (command.keywords ?? '').toLowerCase().includes(lowered),
  );
}

export function buildPaletteEntries(input: PaletteListInput): PaletteEntry[] {
  const lowered = input.query.trim().toLowerCase();
  const commandEntries: PaletteEntry[] = matchingCommands(input.commands, lowered).map((command) => ({
    key: `command:${command.id}`,
    icon: command.icon,
    label: command.label,
    sub: null,
    tag: 'Команда',
    run: command.run,
  }));

  if (lowered === '') {
    const recentEntries: PaletteEntry[] = input.recents
      .filter((recent) => input.allowedKinds.includes(recent.type))
      .map((recent) => ({
        key: `recent:${recent.type}:${recent.id}`,
        icon: PALETTE_RECORD_KINDS[recent.type].icon,
        label: recent.label,
        sub: null,
        tag: 'Недавнее',
        run: () => input.openRecord(recent),
      }));
    return [...recentEntries, ...commandEntries];
  }

  const recordEntries: PaletteEntry[] = [];
  for (const kind of PALETTE_RESULT_ORDER) {
    if (!input.allowedKinds.includes(kind)) continue;
    for (const row of input.records[kind] ?? []) {
      const label = row.label ? row.label : '—';
      recordEntries.push({
        key: `record:${kind}:${row.id}`,
        icon: PALETTE_RECORD_KINDS[kind].icon,
        label,
        sub: row.sub,
        tag: PALETTE_RECORD_KINDS[kind].tag,
        run: () => input.openRecord({ type: kind, id: row.id, label }),
      });
    }
  }
  return [...commandEntries, ...recordEntries];
}

export function emptyListText(query: string): string {
  return query.trim().length >= 2 ? 'Ничего не найдено.' : 'Введите минимум 2 символа для поиска записей.';
}

export function moveHighlight(index: number, count: number, direction: 1 | -1): number {
  if (count === 0) return 0;
  return Math.min(Math.max(index + direction, 0), count - 1);
}
