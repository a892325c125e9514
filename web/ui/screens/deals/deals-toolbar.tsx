import { Activity, Columns3, Download, Plus, SlidersHorizontal, Upload } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { SearchInput } from '../../kit/search-input';
import type { DealView } from '../../../data/deals';
import type { DealFilters } from './deal-rules';

export type DealsToolbarProps = {
  view: DealView;
  onViewChange: (view: DealView) => void;
  summary: string;
  filters: DealFilters;
  onFiltersChange: (change: Partial<DealFilters>) => void;
  signedIn: boolean;
  counts: { overdue: number; stuck: number };
  canExport: boolean;
  onActivity: () => void;
  onImport: () => void;
  onExport: () => void;
  onColumns: () => void;
  onFields: () => void;
  onCreate: () => void;
};

const chipClasses = 'h-7 rounded-full border px-3 text-xs font-medium transition-colors';

export function DealsToolbar(props: DealsToolbarProps) {
  const { view, filters, counts, onFiltersChange } = props;
  return (
    <div data-slot="deals-toolbar" className="flex flex-wrap items-center gap-2">
      <div className="flex rounded-md border p-0.5" role="group" aria-label="Вид">
        {(['open', 'closed'] as const).map((option) => (
          <UiButton
            key={option}
            size="sm"
            variant={view === option ? 'default' : 'ghost'}
            aria-pressed={view === option}
            onClick={() => props.onViewChange(option)}
          >
            {option === 'open' ? 'Активные' : 'Закрытые'}
          </UiButton>
        ))}
      </div>
      <span data-slot="deals-summary" className="text-sm text-muted-foreground tabular-nums">
        {props.summary}
      </span>
      {props.signedIn && (
        <button
          type="button"
          data-slot="chip-mine"
          aria-pressed={filters.mine}
          title="Только сделки, где я ответственный"
          onClick={() => onFiltersChange({ mine: !filters.mine })}
          className={mergeClasses(chipClasses, filters.mine ? 'border-primary bg-primary text-primary-foreground' : 'border-input')}
        >
          👤 Мои
        </button>
      )}
      {view === 'open' && counts.overdue > 0 && (
        <button
          type="button"
          data-slot="chip-overdue"
          aria-pressed={filters.overdue}
          title="Открытые сделки с прошедшей ожидаемой датой закрытия"
          onClick={() => onFiltersChange({ overdue: !filters.overdue })}
          className={mergeClasses(chipClasses, 'border-rose-500', filters.overdue ? 'bg-rose-500 text-white' : 'text-rose-600')}
        >
          📅 Просрочено {counts.overdue}
        </button>
      )}
      {view === 'open' && counts.stuck > 0 && (
        <button
          type="button"
          data-slot="chip-stuck"
          aria-pressed={filters.stuck}
          title="Открытые сделки без движения по стадии ≥ 14 дней"
          onClick={() => onFiltersChange({ stuck: !filters.stuck })}
          className={mergeClasses(chipClasses, 'border-amber-500', filters.stuck ? 'bg-amber-500 text-white' : 'text-amber-600')}
        >
          ⏳ Застрявшие {counts.stuck}
        </button>
      )}
      <SearchInput
        value={filters.search}
        onChange={(search) => onFiltersChange({ search })}
        placeholder="Поиск сделок…"
        className="w-56"
      />
      <div className="ml-auto flex flex-wrap gap-2">
        <UiButton variant="outline" size="sm" title="Общий поток активности по сделкам" onClick={props.onActivity}>
          <Activity />
          Активность
        </UiButton>
        <UiButton variant="outline" size="sm" title="Импорт из CSV" onClick={props.onImport}>
          <Upload />
          Импорт
        </UiButton>
        <UiButton variant="outline" size="sm" title="Экспорт в CSV" disabled={!props.canExport} onClick={props.onExport}>
          <Download />
          Экспорт
        </UiButton>
        <UiButton variant="outline" size="sm" title="Настроить колонки доски" onClick={props.onColumns}>
          <Columns3 />
          Колонки
        </UiButton>
        <UiButton variant="outline" size="sm" title="Кастомные поля" onClick={props.onFields}>
          <SlidersHorizontal />
          Поля
        </UiButton>
        <UiButton size="sm" onClick={props.onCreate}>
          <Plus />
          Новая сделка
        </UiButton>
      </div>
    </div>
  );
}
