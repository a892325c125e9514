import { LEAD_SOURCES, LEAD_SOURCE_LABELS, LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import { UiSelectItem } from '../select';

/** The options of a lead status select; a stored code outside the table is offered as itself. */
export function LeadStatusItems({ current }: { current: string }) {
  return (
    <>
      {LEAD_STATUSES.map((code) => (
        <UiSelectItem key={code} value={code}>
          {LEAD_STATUS_LABELS[code]}
        </UiSelectItem>
      ))}
      {current !== '' && !(LEAD_STATUSES as readonly string[]).includes(current) && <UiSelectItem value={current}>{current}</UiSelectItem>}
    </>
  );
}

/** The options of the lead source select, in table order. */
export function LeadSourceItems({ current }: { current: string }) {
  return (
    <>
      {LEAD_SOURCES.map((code) => (
        <UiSelectItem key={code} value={code}>
          {LEAD_SOURCE_LABELS[code]}
        </UiSelectItem>
      ))}
      {current !== '' && !(LEAD_SOURCES as readonly string[]).includes(current) && <UiSelectItem value={current}>{current}</UiSelectItem>}
    </>
  );
}
