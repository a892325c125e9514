import { LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import { SearchInput } from '../../kit/search-input';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { ALL, type LeadFilters } from './lead-filters';

export type LeadFilterBarProps = {
  filters: LeadFilters;
  campaigns: readonly string[];
  onChange: (change: Partial<LeadFilters>) => void;
};

export function LeadFilterBar({ filters, campaigns, onChange }: LeadFilterBarProps) {
  return (
    <div data-slot="lead-filters" className="flex flex-wrap items-center gap-2">
      <SearchInput value={filters.search} placeholder="Поиск лидов…" onChange={(search) => onChange({ search })} />
      <UiSelect value={filters.status} onValueChange={(status) => onChange({ status })}>
        <UiSelectTrigger aria-label="Фильтр по статусу" className="w-40">
          <UiSelectValue />
        </UiSelectTrigger>
        <UiSelectContent>
          <UiSelectItem value={ALL}>Все статусы</UiSelectItem>
          {LEAD_STATUSES.map((code) => (
            <UiSelectItem key={code} value={code}>
              {LEAD_STATUS_LABELS[code]}
            </UiSelectItem>
          ))}
        </UiSelectContent>
      </UiSelect>
      {campaigns.length > 0 && (
        <UiSelect value={filters.campaign} onValueChange={(campaign) => onChange({ campaign })}>
          <UiSelectTrigger aria-label="Фильтр по метке" className="w-48">
            <UiSelectValue />
          </UiSelectTrigger>
          <UiSelectContent>
            <UiSelectItem value={ALL}>Все метки</UiSelectItem>
            {campaigns.map((campaign) => (
              <UiSelectItem key={campaign} value={campaign}>
                {campaign}
              </UiSelectItem>
            ))}
          </UiSelectContent>
        </UiSelect>
      )}
    </div>
  );
}
