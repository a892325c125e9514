import type { LeadListRow } from '../../../data/records/leads';
import type { UseSelectionResult } from '../../kit/list/use-selection';
import { WindowedList } from '../../kit/list/windowed-list';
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

export const leadKey = (lead: LeadListRow) => lead.id;
// A row with a second line and a badge, before any row is measured.
const ROW_ESTIMATE_PX = 72;

// Windowed: thousands of leads draw the few rows around the view.
export function LeadList({ leads, selection, converting, canOpenDeal, ...on }: LeadListProps) {
  const renderRow = (lead: LeadListRow) => (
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
    />
  );
  return (
    <WindowedList
      data-slot="lead-list"
      className="flex flex-col gap-2"
      items={leads}
      keyOf={leadKey}
      keyAttribute="data-lead-id"
      estimate={ROW_ESTIMATE_PX}
      renderItem={renderRow}
    />
  );
}
