import type { ReactNode } from 'react';
import { Activity, Columns3, Download, Plus, SlidersHorizontal, Upload } from 'lucide-react';
import { UiButton, UiButtonLabel } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { SearchInput } from '../../kit/search-input';
import type { DealView } from '../../../data/records/deals';
import type { DealFilters } from './deal-rules';

export type DealsToolbarProps = {
  view: DealView;
  onViewChange: (view: DealView) => void;
  summary: string;
  filters: DealFilters;
  onFiltersChange: (change: Partial<DealFilters>) => void;
  signedIn: boolean;
  counts: { overdue: number; stuck: number };
  chips: { overdue: boolean; stuck: boolean };
  canExport: boolean;
  onActivity: () => void;
  onImport: () => void;
  onExport: () => void;
  onColumns: () => void;
  onFields: () => void;
  onCreate: () => void;
};

const chipClasses = 'h-7 rounded-full border px-3 text-xs font-medium transition-colors';

type ChipTone = { off: string; on: string };
const MINE_TONE: ChipTone = { off: 'border-input', on: 'border-primary bg-primary text-primary-foreground' };
const OVERDUE_TONE: ChipTone = { off: 'border-rose-500 text-rose-600', on: 'border-rose-500 bg-rose-500 text-white' };
const STUCK_TONE: ChipTone = { off: 'border-amber-500 text-amber-600', on: 'border-amber-500 bg-amber-500 text-white' };

type FilterChipProps = { slot: string; on: boolean; title: string; tone: ChipTone; onToggle: () => void; children: ReactNode };

function FilterChip({ slot, on, title, tone, onToggle, children }: FilterChipProps) {
  return (
    <button type="button" data-slot={slot} aria-pressed={on} title={title} onClick={onToggle} className={mergeClasses(chipClasses, on ? tone.on : tone.off)}>
      {children}
    </button>
  );
}

export function DealsToolbar(props: DealsToolbarProps) {
  const { view, filters, counts, chips, onFiltersChange } = props;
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
      <span data-slot="deals-summary" className="min-w-0 flex-1 basis-64 text-sm text-muted-foreground tabular-nums">
        {props.summary}
      </span>
      {props.signedIn && (
        <FilterChip slot="chip-mine" on={filters.mine} title="Только сделки, где я ответственный" tone={MINE_TONE}
          onToggle={() => onFiltersChange({ mine: !filters.mine })}>
          👤 Мои
        </FilterChip>
      )}
      {chips.overdue && (
        <FilterChip slot="chip-overdue" on={filters.overdue} title="Открытые сделки с прошедшей ожидаемой датой закрытия" tone={OVERDUE_TONE}
          onToggle={() => onFiltersChange({ overdue: !filters.overdue })}>
          📅 Просрочено {counts.overdue}
        </FilterChip>
      )}
      {chips.stuck && (
        <FilterChip slot="chip-stuck" on={filters.stuck} title="Открытые сделки без движения по стадии ≥ 14 дней" tone={STUCK_TONE}
          onToggle={() => onFiltersChange({ stuck: !filters.stuck })}>
          ⏳ Застрявшие {counts.stuck}
        </FilterChip>
      )}
      <SearchInput
        value={filters.search}
        onChange={(search) => onFiltersChange({ search })}
        placeholder="Поиск сделок…"
        className="max-w-56 min-w-0 flex-1 basis-40"
      />
      <div className="ml-auto flex flex-wrap gap-2">
        <UiButton variant="outline" size="sm" title="Общий поток активности по сделкам" onClick={props.onActivity}>
          <Activity />
          <UiButtonLabel>Активность</UiButtonLabel>
        </UiButton>
        <UiButton variant="outline" size="sm" title="Импорт из CSV" onClick={props.onImport}>
          <Upload />
          <UiButtonLabel>Импорт</UiButtonLabel>
        </UiButton>
        <UiButton variant="outline" size="sm" title="Экспорт в CSV" disabled={!props.canExport} onClick={props.onExport}>
          <Download />
          <UiButtonLabel>Экспорт</UiButtonLabel>
        </UiButton>
        <UiButton variant="outline" size="sm" title="Настроить колонки доски" onClick={props.onColumns}>
          <Columns3 />
          <UiButtonLabel>Колонки</UiButtonLabel>
        </UiButton>
        <UiButton variant="outline" size="sm" title="Кастомные поля" onClick={props.onFields}>
          <SlidersHorizontal />
          <UiButtonLabel>Поля</UiButtonLabel>
        </UiButton>
        <UiButton size="sm" onClick={props.onCreate}>
          <Plus />
          Новая сделка
        </UiButton>
      </div>
    </div>
  );
}
