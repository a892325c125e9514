import { useMemo, useState } from 'react';
import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { useLocalToday } from '../../kit/use-local-today';
import { useCalendarTasks } from '../../../data/records/calendar';
import { useSession } from '../../../data/session/session-store';
import { CalendarDayCell } from './calendar-day-cell';
import { MONTH_LABELS, WEEKDAY_LABELS, calendarGrid, localDateKey, monthStart, placeTasks } from './calendar-model';

export type CalendarScreenProps = { onNavigate?: (tab: string, id?: string | null) => void };

const EMPTY: readonly never[] = [];

export function CalendarScreen({ onNavigate }: CalendarScreenProps) {
  const { user } = useSession();
  const today = useLocalToday();
  const [month, setMonth] = useState(() => monthStart(new Date()));
  const [mineOnly, setMineOnly] = useState(false);
  const [hideDone, setHideDone] = useState(true);
  const grid = useMemo(() => calendarGrid(month), [month]);
  const { tasks } = useCalendarTasks(grid.start.toISOString(), grid.end.toISOString());
  const userId = user?.id ? String(user.id) : '';
  const byDay = useMemo(() => placeTasks(tasks, { hideDone, mineOnly, userId }), [tasks, hideDone, mineOnly, userId]);
  const handleOpen = (id: string) => onNavigate?.('tasks', id);

  return (
    <section data-screen="calendar" aria-label="Календарь" className="grid w-full gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <UiButton variant="outline" size="icon" className="size-8" aria-label="Предыдущий месяц" onClick={() => setMonth((m) => monthStart(m, -1))}>
          <ChevronLeft />
        </UiButton>
        <h2 data-slot="calendar-month" className="min-w-40 text-center font-semibold">
          {MONTH_LABELS[month.getMonth()]} {month.getFullYear()}
        </h2>
        <UiButton variant="outline" size="icon" className="size-8" aria-label="Следующий месяц" onClick={() => setMonth((m) => monthStart(m, 1))}>
          <ChevronRight />
        </UiButton>
        <UiButton variant="outline" size="sm" onClick={() => setMonth(monthStart(new Date()))}>
          Сегодня
        </UiButton>
        <div className="ml-auto flex gap-1">
          <Toggle label="Мои" on={mineOnly} onToggle={() => setMineOnly((v) => !v)} />
          <Toggle label="Скрыть готовые" on={hideDone} onToggle={() => setHideDone((v) => !v)} />
        </div>
      </div>
      <div data-slot="calendar-grid" className="glass-card overflow-hidden rounded-lg">
        <div className="grid grid-cols-7 text-center text-xs font-medium text-muted-foreground">
          {WEEKDAY_LABELS.map((label) => (
            <div key={label} className="py-1.5">
              {label}
            </div>
          ))}
        </div>
        <div className="grid grid-cols-7 border-r border-b border-border">
          {grid.days.map((day) => {
            const key = localDateKey(day);
            return (
              <CalendarDayCell
                key={key}
                dayKey={key}
                dayNumber={day.getDate()}
                inMonth={day.getMonth() === month.getMonth()}
                today={key === today}
                tasks={byDay.get(key) ?? EMPTY}
                onOpenTask={handleOpen}
              />
            );
          })}
        </div>
      </div>
      <p className="flex items-center gap-1.5 text-xs text-muted-foreground">
        <CalendarDays className="size-3.5" aria-hidden="true" />
        Задачи по дедлайну. Цвет точки — приоритет; клик открывает задачу.
      </p>
    </section>
  );
}

function Toggle({ label, on, onToggle }: { label: string; on: boolean; onToggle: () => void }) {
  return (
    <UiButton size="sm" variant={on ? 'default' : 'outline'} aria-pressed={on} onClick={onToggle} className={mergeClasses(on && 'shadow-sm')}>
      {label}
    </UiButton>
  );
}
