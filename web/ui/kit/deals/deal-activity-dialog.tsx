import { useTeamActivity, type TeamActivityRow } from '../../../data/records/deal-feed';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogHeader, UiDialogTitle } from '../dialog';
import { dealActivityTypeMeta, formatActivityTime } from './deal-activity-types';

export type DealActivityDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The board opens the deal and closes this dialog. */
  onOpenDeal: (dealId: string) => void;
};

/** "Заметка: текст · Автор": the type's label, then the message and the author when present. */
export function teamActivityLine(entry: Pick<TeamActivityRow, 'type' | 'message' | 'authorName'>): string {
  let line = dealActivityTypeMeta(entry.type).label;
  if (entry.message) line += `: ${entry.message}`;
  if (entry.authorName) line += ` · ${entry.authorName}`;
  return line;
}

export function DealActivityDialog({ open, onOpenChange, onOpenDeal }: DealActivityDialogProps) {
  const { entries } = useTeamActivity(open);
  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="deal-activity-dialog" className="max-w-lg">
        <UiDialogHeader>
          <UiDialogTitle>Активность команды</UiDialogTitle>
          <UiDialogDescription className="sr-only">Последние события по всем сделкам</UiDialogDescription>
        </UiDialogHeader>
        {entries.length === 0 ? (
          <p className="text-sm text-muted-foreground">Пока нет событий по сделкам.</p>
        ) : (
          <ul className="grid max-h-[60vh] gap-1 overflow-y-auto">
            {entries.map((entry) => (
              <li key={entry.id}>
                <TeamActivityEntry entry={entry} onOpenDeal={onOpenDeal} />
              </li>
            ))}
          </ul>
        )}
      </UiDialogContent>
    </UiDialog>
  );
}

function TeamActivityEntry({ entry, onOpenDeal }: { entry: TeamActivityRow; onOpenDeal: (dealId: string) => void }) {
  const meta = dealActivityTypeMeta(entry.type);
  const Icon = meta.icon;
  return (
    <button
      type="button"
      data-slot="team-activity-entry"
      className="flex w-full items-start gap-2 rounded-md px-2 py-1.5 text-left text-sm hover:bg-accent"
      onClick={() => entry.dealId && onOpenDeal(entry.dealId)}
    >
      <Icon aria-hidden="true" className={`mt-0.5 size-4 shrink-0 ${meta.colorClass}`} />
      <span className="grid min-w-0 flex-1">
        <span className="flex items-baseline gap-2">
          <span className="min-w-0 flex-1 truncate font-medium">{entry.dealTitle ?? '— сделка удалена —'}</span>
          <span className="shrink-0 text-xs text-muted-foreground">{formatActivityTime(entry.createdAt)}</span>
        </span>
        <span className="truncate text-xs text-muted-foreground">{teamActivityLine(entry)}</span>
      </span>
    </button>
  );
}
