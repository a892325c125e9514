import type { ReactNode } from 'react';
import { Download, Trash2 } from 'lucide-react';
import { UiButton } from '../button';

export type SelectionBarProps = {
  size: number;
  onExport: () => void;
  onDelete: () => void;
  onClear: () => void;
  /** Further bulk controls, between the count and the export button. */
  children?: ReactNode;
};

/** The bar over a list while rows are selected: count, export, delete, clear. */
export function SelectionBar({ size, onExport, onDelete, onClear, children }: SelectionBarProps) {
  return (
    <div data-slot="selection-bar" className="glass-card flex flex-wrap items-center gap-2 rounded-lg px-3 py-1.5 text-sm">
      <span>Выбрано: {size}</span>
      {children}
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
