import { LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import { SelectionBar } from '../../kit/list/selection-bar';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';

export type LeadSelectionBarProps = {
  size: number;
  onStatus: (status: string) => void;
  onExport: () => void;
  onDelete: () => void;
  onClear: () => void;
};

export function LeadSelectionBar({ onStatus, ...bar }: LeadSelectionBarProps) {
  return (
    <SelectionBar {...bar}>
      {/* The value stays empty, so the placeholder shows again after every choice. */}
      <UiSelect value="" onValueChange={onStatus}>
        <UiSelectTrigger aria-label="Сменить статус" className="h-8 w-44">
          <UiSelectValue placeholder="Сменить статус" />
        </UiSelectTrigger>
        <UiSelectContent>
          {LEAD_STATUSES.map((code) => (
            <UiSelectItem key={code} value={code}>
              {LEAD_STATUS_LABELS[code]}
            </UiSelectItem>
          ))}
        </UiSelectContent>
      </UiSelect>
    </SelectionBar>
  );
}
