import { useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { Search } from 'lucide-react';
import { useSession } from '../../data/session/session-store';
import { UiDialog, UiDialogContent, UiDialogTitle } from '../kit/dialog';
import { UiInput } from '../kit/input';
import { canManageRole } from '../kit/roles';
import { mergeClasses } from '../kit/merge-classes';
import { isPaletteToggle } from './keys';
import { buildPaletteEntries, emptyListText, moveHighlight, type PaletteCommand, type PaletteEntry } from './palette-entries';
import { PALETTE_RECORD_KIND_KEYS } from './palette-kinds';
import { paletteRecents, type RecentEntry } from './palette-recents';
import { usePaletteSearch } from './use-palette-search';

export type CommandPaletteProps = {
  onNavigate: (tab: string, id?: string | null) => void;
  commands?: readonly PaletteCommand[];
};

const WITHOUT_INVOICES = PALETTE_RECORD_KIND_KEYS.filter((kind) => kind !== 'invoices');

export function CommandPalette({ onNavigate, commands = [] }: CommandPaletteProps) {
  const { user } = useSession();
  const organizationId = typeof user?.organizationId === 'string' && user.organizationId !== '' ? user.organizationId : null;
  const allowedKinds = canManageRole(typeof user?.role === 'string' ? user.role : null) ? PALETTE_RECORD_KIND_KEYS : WITHOUT_INVOICES;
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const [recents, setRecents] = useState<RecentEntry[]>([]);
  const [openedFor, setOpenedFor] = useState<{ open: boolean; organizationId: string | null }>({ open: false, organizationId });

  // Each opening, and a change of organisation while open, starts afresh.
  if (openedFor.open !== open || openedFor.organizationId !== organizationId) {
    setOpenedFor({ open, organizationId });
    if (open) {
      setQuery('');
      setHighlight(0);
      setRecents(paletteRecents.read(organizationId));
    }
  }

  useEffect(() => {
    const handleKeyDown = (event: globalThis.KeyboardEvent) => {
      if (!isPaletteToggle(event)) return;
      event.preventDefault();
      setOpen((value) => !value);
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, []);

  const records = usePaletteSearch(open ? query : '', allowedKinds);
  const entries = useMemo(
    () =>
      buildPaletteEntries({
        query,
        commands,
        records,
        recents,
        allowedKinds,
        openRecord: (entry) => {
          paletteRecents.push(organizationId, entry);
          onNavigate(entry.type, entry.id);
        },
      }),
    [query, commands, records, recents, allowedKinds, organizationId, onNavigate],
  );
  // A highlight beyond a shrunken list goes back to the first entry, and stays there.
  const [entryCount, setEntryCount] = useState(entries.length);
  if (entryCount !== entries.length) {
    setEntryCount(entries.length);
    if (highlight >= entries.length) setHighlight(0);
  }
  const active = highlight < entries.length ? highlight : 0;

  function choose(entry: PaletteEntry | undefined) {
    if (!entry) return;
    entry.run();
    setOpen(false);
  }

  function handleKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlight(moveHighlight(active, entries.length, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter' && entries[active]) {
      event.preventDefault();
      choose(entries[active]);
    }
  }

  return (
    <>
      <button
        type="button"
        aria-label="Командная палитра"
        title="Поиск и команды (Ctrl+K)"
        onClick={() => setOpen(true)}
        className="inline-flex h-9 shrink-0 items-center gap-2 border border-border bg-background/50 px-3 text-xs whitespace-nowrap text-muted-foreground hover:bg-accent hover:text-accent-foreground"
      >
        <Search className="size-4" aria-hidden />
        <span className="hidden sm:inline">Поиск…</span>
        <kbd data-slot="palette-hotkey" className="hidden bg-muted px-1.5 font-mono text-[10px] whitespace-nowrap sm:inline">⌘K</kbd>
      </button>
      <UiDialog open={open} onOpenChange={setOpen}>
        <UiDialogContent className="top-[20%] max-w-lg translate-y-0 gap-0 p-0" aria-describedby={undefined}>
          <UiDialogTitle className="sr-only">Командная палитра</UiDialogTitle>
          {/* The right padding keeps the field clear of the dialog's close button. */}
          <div className="flex items-center gap-2 border-b pr-10 pl-3">
            <Search className="size-4 text-muted-foreground" aria-hidden />
            <UiInput
              autoFocus
              aria-label="Командная палитра"
              placeholder="Команда или поиск по сделкам, лидам, проектам, компаниям, контактам, задачам…"
              className="h-11 border-0 shadow-none focus-visible:ring-0"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
              onKeyDown={handleKeyDown}
            />
          </div>
          <div role="listbox" aria-label="Результаты" className="max-h-80 overflow-y-auto p-1.5">
            {entries.length === 0 ? (
              <p className="py-6 text-center text-xs text-muted-foreground/70">{emptyListText(query)}</p>
            ) : (
              entries.map((entry, index) => (
                <PaletteRow key={entry.key} entry={entry} active={index === active} onHover={() => setHighlight(index)} onChoose={() => choose(entry)} />
              ))
            )}
          </div>
        </UiDialogContent>
      </UiDialog>
    </>
  );
}

type PaletteRowProps = { entry: PaletteEntry; active: boolean; onHover: () => void; onChoose: () => void };

function PaletteRow({ entry, active, onHover, onChoose }: PaletteRowProps) {
  const Icon = entry.icon;
  return (
    <button
      type="button"
      role="option"
      aria-selected={active}
      onMouseMove={onHover}
      onClick={onChoose}
      className={mergeClasses('flex w-full items-center gap-2 px-2.5 py-2 text-left text-sm', active && 'bg-accent text-accent-foreground')}
    >
      <Icon className="size-4 shrink-0 text-muted-foreground" aria-hidden />
      <span className="min-w-0 flex-1 truncate">{entry.label}</span>
      {entry.sub !== null && <span className="max-w-[40%] truncate text-xs text-muted-foreground">{entry.sub}</span>}
      <span className="text-[10px] tracking-wider text-muted-foreground/60 uppercase">{entry.tag}</span>
    </button>
  );
}
