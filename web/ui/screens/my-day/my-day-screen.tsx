import { useCallback, useMemo } from 'react';
import { AlarmClock, Snowflake, Sun } from 'lucide-react';
import { completeTask, useMyDayData } from '../../../data/records/my-day';
import { useDatabase } from '../../../data/org-database';
import { currentUserId, useSession } from '../../../data/session/session-store';
import { EmptyState } from '../../kit/empty-state';
import { UiSkeleton } from '../../kit/skeleton';
import { useMinuteNow } from '../../kit/use-minute-tick';
import { withToast } from '../../kit/with-toast';
import { todayLocalMidnightIso } from '../../kit/dates';
import { myDayBounds, orderMyTasks } from './my-day-model';
import { MyIdleDealLine, MyReminderLine, MyTaskLine } from './my-day-rows';
import { MyDaySection } from './my-day-section';

export type MyDayScreenProps = { onNavigate: (tab: string, id?: string | null) => void };

export function MyDayScreen({ onNavigate }: MyDayScreenProps) {
  const db = useDatabase();
  const now = useMinuteNow();
  const bounds = useMemo(() => myDayBounds(now), [now]);
  const { user } = useSession();
  const { isLoading, tasks, reminders, idleDeals } = useMyDayData(bounds, currentUserId(user) ?? '');
  const ordered = useMemo(() => orderMyTasks(tasks, todayLocalMidnightIso(now)), [tasks, now]);

  const handleComplete = useCallback(
    (taskId: string) => {
      void withToast(completeTask(db, taskId, new Date().toISOString()), { success: 'Задача выполнена' });
    },
    [db],
  );

  if (isLoading) {
    return (
      <section data-screen="myday" aria-label="Мой день" aria-busy="true" className="mx-auto flex w-full max-w-[48rem] flex-col gap-6">
        {[0, 1, 2].map((i) => (
          <UiSkeleton key={i} className="h-20" />
        ))}
      </section>
    );
  }

  const empty = ordered.length === 0 && reminders.length === 0 && idleDeals.length === 0;
  return (
    <section data-screen="myday" aria-label="Мой день" className="mx-auto flex w-full max-w-[48rem] flex-col gap-6">
      {empty && <EmptyState icon={Sun} title="На сегодня всё чисто" hint="Нет просроченных задач, напоминаний и залежавшихся сделок." />}
      {ordered.length > 0 && (
        <MyDaySection icon={Sun} title="Задачи на сегодня" count={ordered.length}>
          {ordered.map((task) => (
            <MyTaskLine key={task.id} task={task} onComplete={handleComplete} onNavigate={onNavigate} />
          ))}
        </MyDaySection>
      )}
      {reminders.length > 0 && (
        <MyDaySection icon={AlarmClock} title="Напоминания" count={reminders.length}>
          {reminders.map((reminder) => (
            <MyReminderLine key={reminder.id} reminder={reminder} now={now} onNavigate={onNavigate} />
          ))}
        </MyDaySection>
      )}
      {idleDeals.length > 0 && (
        <MyDaySection icon={Snowflake} title="Сделки без движения" count={idleDeals.length}>
          {idleDeals.map((deal) => (
            <MyIdleDealLine key={deal.id} deal={deal} now={now} onNavigate={onNavigate} />
          ))}
        </MyDaySection>
      )}
    </section>
  );
}
