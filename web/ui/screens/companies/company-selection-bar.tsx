import { Download, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';

export type SelectionBarProps = { size: number; onExport: () => void; onDelete: () => void; onClear: () => void };

export function CompanySelectionBar({ size, onExport, onDelete, onClear }: SelectionBarProps) {
  return (
    <div data-slot="company-selection-bar" className="glass-card flex flex-wrap items-center gap-2 rounded-lg px-3 py-1.5 text-sm">
      <span>Выбрано: {size}</span>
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
