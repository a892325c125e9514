import { useRef, useState } from 'react';
import { Pin, PinOff, Trash2 } from 'lucide-react';
import { deleteDealNote, insertDealNote, toggleActivityPin, useDealFeed, type DealFeedRow } from '../../../data/records/deal-feed';
import { dealAuthorName, useDealDatabase } from '../../../data/records/deals';
import { getUser } from '../../../data/session/session-store';
import { isSystemActivityType } from '../../../shared/deal-codes';
import { UiButton } from '../button';
import { UiInput } from '../input';
import { mergeClasses } from '../merge-classes';
import { submitOnEnter } from '../submit-on-enter';
import { withToast } from '../with-toast';
import { formatActivityTime } from './deal-activity-types';

export type DealFeedBlockProps = { dealId: string; organizationId: string | null };

export function DealFeedBlock({ dealId, organizationId }: DealFeedBlockProps) {
  const db = useDealDatabase();
  const { entries } = useDealFeed(dealId);
  const [note, setNote] = useState('');
  const busy = useRef(false);

  const handleAdd = async () => {
    const message = note.trim();
    if (message === '' || busy.current) return;
    busy.current = true;
    const added = await withToast(
      insertDealNote(db, {
        id: crypto.randomUUID(),
        dealId,
        message,
        authorName: dealAuthorName(getUser(), '—') ?? '—',
        organizationId,
        now: new Date().toISOString(),
      }),
    );
    busy.current = false;
    if (added !== null) setNote((current) => (current === note ? '' : current));
  };

  return (
    <section data-slot="deal-feed" className="grid grid-cols-[minmax(0,1fr)] gap-2">
      <h4 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Лента сделки</h4>
      <div className="flex items-center gap-1">
        <UiInput
          className="h-8"
          placeholder="Заметка по сделке…"
          value={note}
          onChange={(event) => setNote(event.target.value)}
          onKeyDown={(event) => submitOnEnter(handleAdd)(event)}
        />
        <UiButton variant="secondary" size="sm" onClick={handleAdd}>
          Добавить
        </UiButton>
      </div>
      {entries.length === 0 ? (
        <p className="text-xs text-muted-foreground">Событий пока нет.</p>
      ) : (
        <ul className="grid gap-1">
          {entries.map((entry) => (
            <DealFeedEntry
              key={entry.id}
              entry={entry}
              onTogglePin={() => withToast(toggleActivityPin(db, entry.id))}
              onDelete={() => withToast(deleteDealNote(db, entry.id))}
            />
          ))}
        </ul>
      )}
    </section>
  );
}

type DealFeedEntryProps = { entry: DealFeedRow; onTogglePin: () => void; onDelete: () => void };

function DealFeedEntry({ entry, onTogglePin, onDelete }: DealFeedEntryProps) {
  const system = isSystemActivityType(entry.type);
  const pinned = entry.isPinned === 1;
  const pinLabel = pinned ? 'Открепить' : 'Закрепить';
  return (
    <li data-slot="deal-feed-entry" className="flex items-start gap-1 text-sm">
      <div className="min-w-0 flex-1">
        <p className={mergeClasses('break-words', system && 'text-muted-foreground italic')}>
          {pinned && '📌 '}
          {!system && entry.authorName && <b>{entry.authorName}: </b>}
          {entry.message}
        </p>
        <p className="text-xs text-muted-foreground/70">{formatActivityTime(entry.createdAt)}</p>
      </div>
      <UiButton variant="ghost" size="icon" className="size-6" title={pinLabel} aria-label={pinLabel} onClick={onTogglePin}>
        {pinned ? <PinOff aria-hidden="true" /> : <Pin aria-hidden="true" />}
      </UiButton>
      {!system && (
        <UiButton variant="ghost" size="icon" className="size-6" title="Удалить заметку" aria-label="Удалить заметку" onClick={onDelete}>
          <Trash2 aria-hidden="true" />
        </UiButton>
      )}
    </li>
  );
}
