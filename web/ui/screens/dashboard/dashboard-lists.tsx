import { AlertTriangle, CalendarClock, ChevronRight, Handshake, Inbox } from 'lucide-react';
import type { ClosingDealRow, DueTaskRow, NewLeadRow, RecentDealRow, StaleDealRow } from '../../../data/records/dashboard';
import { dateInputValue } from '../../kit/dates';
import { formatMoneyCompact } from '../../kit/money';
import { mergeClasses } from '../../kit/merge-classes';
import { DashboardCard, DashboardLine } from './dashboard-card';
import { isCloseLate, isTaskOverdue, leadTitle } from './dashboard-model';

type Navigate = (tab: string, id?: string | null) => void;

const OPEN_DEAL = 'Открыть сделку';

export function DueTasksCard({ tasks, today, onNavigate }: { tasks: DueTaskRow[]; today: string; onNavigate: Navigate }) {
  return (
    <DashboardCard
      icon={CalendarClock}
      iconClassName="text-red-500"
      title="Задачи: сегодня и просроченные"
      label="Задачи"
      onOpen={() => onNavigate('tasks')}
    >
      {tasks.length === 0 ? (
        <p className="text-sm text-muted-foreground">На сегодня всё под контролем — задач с истёкшим сроком нет.</p>
      ) : (
        <ul>
          {tasks.map((task) => {
            const overdue = isTaskOverdue(task.dueDate, today);
            return (
              <li key={task.id}>
                <button
                  type="button"
                  data-task-id={task.id}
                  onClick={() => onNavigate('tasks', task.id)}
                  className="flex w-full min-w-0 items-center gap-2 rounded px-1 py-1 text-left text-sm hover:bg-accent/50"
                >
                  <span className="min-w-0 flex-1 truncate">{task.title ?? ''}</span>
                  {task.projectName && <span className="hidden max-w-[9rem] truncate text-xs text-muted-foreground sm:inline">{task.projectName}</span>}
                  <span
                    data-slot="due"
                    title={overdue ? 'Просрочено' : 'Дедлайн сегодня'}
                    className={mergeClasses('shrink-0 font-mono text-xs', overdue ? 'text-red-500' : 'text-amber-500')}
                  >
                    {dateInputValue(task.dueDate)}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </DashboardCard>
  );
}

export function ClosingSoonCard({ deals, now, onNavigate }: { deals: ClosingDealRow[]; now: Date; onNavigate: Navigate }) {
  if (deals.length === 0) return null;
  return (
    <DashboardCard icon={CalendarClock} iconClassName="text-muted-foreground" title="К закрытию на неделе" label="К закрытию" onOpen={() => onNavigate('deals')}>
      <ul>
        {deals.map((deal) => {
          const late = isCloseLate(deal.expectedCloseAt, now);
          return (
            <DashboardLine key={deal.id} title={deal.title ?? ''} buttonTitle={OPEN_DEAL} onOpen={() => onNavigate('deals', deal.id)}>
              <span className="hidden text-xs tabular-nums text-muted-foreground sm:inline">
                {formatMoneyCompact([{ currency: deal.budgetCurrency, sum: deal.budget ?? 0 }])}
              </span>
              <span
                data-slot="close"
                title={late ? 'Просрочено закрытие' : 'Ожидаемое закрытие'}
                className={mergeClasses('shrink-0 font-mono text-xs', late ? 'text-red-500' : 'text-muted-foreground')}
              >
                {(deal.expectedCloseAt ?? '').slice(0, 10)}
              </span>
            </DashboardLine>
          );
        })}
      </ul>
    </DashboardCard>
  );
}

export function StaleDealsCard({ deals, onNavigate }: { deals: StaleDealRow[]; onNavigate: Navigate }) {
  return (
    <DashboardCard icon={AlertTriangle} iconClassName="text-amber-500" title="Зависшие сделки" remark="(> 7 дней без движения)" label="Зависшие сделки">
      {deals.length === 0 ? (
        <p className="text-sm text-muted-foreground">Нет зависших сделок — всё движется.</p>
      ) : (
        <ul>
          {deals.map((deal) => (
            <DashboardLine key={deal.id} title={deal.title ?? ''} buttonTitle={OPEN_DEAL} onOpen={() => onNavigate('deals', deal.id)}>
              {deal.stageName && <span className="max-w-[8rem] truncate text-xs text-muted-foreground">{deal.stageName}</span>}
              <span data-slot="days" className="shrink-0 text-xs text-amber-500 tabular-nums">
                {deal.days ?? 0} дн
              </span>
            </DashboardLine>
          ))}
        </ul>
      )}
    </DashboardCard>
  );
}

export function RecentCard({ deals, leads, onNavigate }: { deals: RecentDealRow[]; leads: NewLeadRow[]; onNavigate: Navigate }) {
  return (
    <DashboardCard icon={Handshake} title="Недавние сделки" label="Недавние сделки" onOpen={() => onNavigate('deals')}>
      {deals.length === 0 ? (
        <p className="text-sm text-muted-foreground">Сделок пока нет.</p>
      ) : (
        <ul>
          {deals.map((deal) => (
            <DashboardLine key={deal.id} title={deal.title ?? ''} buttonTitle={OPEN_DEAL} onOpen={() => onNavigate('deals', deal.id)}>
              {deal.companyName && <span className="max-w-[10rem] truncate text-xs text-muted-foreground">{deal.companyName}</span>}
            </DashboardLine>
          ))}
        </ul>
      )}
      {leads.length > 0 && (
        <div data-slot="new-leads" className="mt-4 border-t pt-3">
          <button type="button" onClick={() => onNavigate('leads')} className="mb-2 flex w-full items-center gap-2 text-left text-sm font-semibold hover:text-primary">
            <Inbox className="size-4" aria-hidden="true" /> Новые лиды
            <ChevronRight className="ml-auto size-4 text-muted-foreground" aria-hidden="true" />
          </button>
          <ul>
            {leads.map((lead) => (
              <li key={lead.id}>
                <button type="button" onClick={() => onNavigate('leads', lead.id)} className="w-full truncate rounded px-1 py-1 text-left text-sm hover:bg-accent/50">
                  {leadTitle(lead.name, lead.email)}
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </DashboardCard>
  );
}
