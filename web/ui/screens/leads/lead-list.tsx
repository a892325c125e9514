import type { ReactNode } from 'react';
import type { LeadListRow } from '../../../data/leads';
import type { UseSelectionResult } from '../../kit/list/use-selection';
import { useWindowedList } from '../../kit/list/use-windowed-list';
import { LeadRow } from './lead-row';

export type LeadListProps = {
  leads: readonly LeadListRow[];
  selection: UseSelectionResult;
  converting: ReadonlySet<string>;
  canOpenDeal: boolean;
  onStatusChange: (id: string, status: string) => void;
  onConvert: (id: string) => void;
  onOpenDeal: (dealId: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

const leadKey = (lead: LeadListRow) => lead.id;
// A row with a second line and a badge, before any row is measured.
const ROW_ESTIMATE_PX = 72;

// Windowed: thousands of leads draw the few rows around the view.
export function LeadList({ leads, selection, converting, canOpenDeal, ...on }: LeadListProps) {
  const { listRef, parts } = useWindowedList(leads, { keyOf: leadKey, keyAttribute: 'data-lead-id', estimate: ROW_ESTIMATE_PX });
  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(<div key={`gap-${part.start}`} aria-hidden="true" style={{ height: part.height }} />);
      continue;
    }
    for (const lead of leads.slice(part.start, part.end)) {
      drawn.push(
        <LeadRow
          key={lead.id}
          row={lead}
          selected={selection.isSelected(lead.id)}
          converting={converting.has(lead.id)}
          canOpenDeal={canOpenDeal}
          onToggleSelected={selection.toggle}
          onStatusChange={on.onStatusChange}
          onConvert={on.onConvert}
          onOpenDeal={on.onOpenDeal}
          onEdit={on.onEdit}
          onDelete={on.onDelete}
        />,
      );
    }
  }
  return (
    <div ref={listRef} data-slot="lead-list" className="flex flex-col gap-2">
      {drawn}
    </div>
  );
}
