import { Download, Trash2 } from 'lucide-react';
import { LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import { UiButton } from '../../kit/button';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';

export type LeadSelectionBarProps = {
  size: number;
  onStatus: (status: string) => void;
  onExport: () => void;
  onDelete: () => void;
  onClear: () => void;
};

export function LeadSelectionBar({ size, onStatus, onExport, onDelete, onClear }: LeadSelectionBarProps) {
  return (
    <div data-slot="lead-selection-bar" className="glass-card flex flex-wrap items-center gap-2 rounded-lg px-3 py-1.5 text-sm">
      <span>Выбрано: {size}</span>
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
      <UiButton variant="outline" size="sm" onClick={onExport}>
        <Download />
        Экспорт
      </UiButton>
      <UiButton variant="destructive" size="sm" onClick={onDelete}>
        <Trash2 />
        Удалить
      </UiButton>
      <UiButton variant="ghost" size="sm" onClick={onClear}>
        Снять
      </UiButton>
    </div>
  );
}
