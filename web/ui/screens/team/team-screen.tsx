import { useState } from 'react';
import { Pencil, Users } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { formatMoney } from '../../kit/money';
import { canManageRole, isAdminRole, roleLabel } from '../../kit/roles';
import { ListSkeleton } from '../../kit/list-skeleton';
import { UiTable, UiTableBody, UiTableCell, UiTableHead, UiTableHeader, UiTableRow } from '../../kit/table';
import { useSession } from '../../../data/session/session-store';
import { monthStartIso, useTeamDatabase, useTeamMembers } from '../../../data/records/team';
import { TeamMemberDialog } from './team-member-dialog';
import { planPercent, planText, rateText } from './team-figures';

export function TeamScreen() {
  const db = useTeamDatabase();
  const { user } = useSession();
  const canManage = canManageRole(user?.role);
  const isAdmin = isAdminRole(user?.role);
  const { members, isLoading } = useTeamMembers(monthStartIso());
  const [editId, setEditId] = useState<string | null>(null);

  return (
    <section data-screen="team" aria-label="Команда" className="@container mx-auto grid w-full max-w-4xl grid-cols-[minmax(0,1fr)] gap-3">
      <p className="text-sm text-muted-foreground">
        Оффлайн правятся должность, ставка и личный план. Приглашения, роли и отключение сотрудников — в веб-версии.
      </p>
      {isLoading ? (
        <ListSkeleton rowClassName="h-12" />
      ) : (
        <div className="glass-card overflow-x-auto rounded-lg">
          <UiTable>
            <UiTableHeader>
              <UiTableRow>
                <UiTableHead>Сотрудник</UiTableHead>
                <UiTableHead className="hidden @3xl:table-cell">Роль</UiTableHead>
                {canManage && <UiTableHead className="text-right">Ставка / час</UiTableHead>}
                {canManage && <UiTableHead className="text-right">План месяца</UiTableHead>}
                {canManage && <UiTableHead className="text-right">Факт</UiTableHead>}
                {isAdmin && <UiTableHead className="w-12" />}
              </UiTableRow>
            </UiTableHeader>
            <UiTableBody>
              {members.length === 0 ? (
                <UiTableRow>
                  <UiTableCell colSpan={6} className="py-8 text-center text-muted-foreground">
                    <Users className="mx-auto mb-2 size-6" aria-hidden="true" />
                    Сотрудники появятся после синхронизации
                  </UiTableCell>
                </UiTableRow>
              ) : (
                members.map((member) => {
                  const off = member.isActive === 0;
                  const percent = planPercent(member.wonThisMonth, member.monthlyRevenueGoal);
                  return (
                    <UiTableRow key={member.id} data-slot="team-row" className={mergeClasses(off && 'opacity-50')}>
                      <UiTableCell>
                        <div data-slot="team-name" className="font-medium">
                          {member.name || member.email || 'Без имени'}
                          {member.id === user?.id && <span className="font-normal text-muted-foreground"> — это вы</span>}
                        </div>
                        <div className="text-xs text-muted-foreground [overflow-wrap:anywhere]">
                          {member.jobTitle ? `${member.jobTitle} · ` : ''}
                          {member.email || '—'}
                        </div>
                        {/* A narrow window has no room for the role column: the role goes under the name. */}
                        <div className="mt-1 @3xl:hidden">
                          <RoleBadges role={member.role} off={off} />
                        </div>
                      </UiTableCell>
                      <UiTableCell className="hidden @3xl:table-cell">
                        <RoleBadges role={member.role} off={off} />
                      </UiTableCell>
                      {canManage && <UiTableCell className="text-right tabular-nums">
                          <span data-slot="team-money" className="whitespace-nowrap">{rateText(member.hourlyRate)}</span>
                        </UiTableCell>}
                      {canManage && <UiTableCell className="text-right tabular-nums">
                          <span data-slot="team-money" className="whitespace-nowrap">{planText(member.monthlyRevenueGoal)}</span>
                        </UiTableCell>}
                      {canManage && (
                        <UiTableCell data-slot="team-fact" className="text-right whitespace-nowrap tabular-nums">
                          {formatMoney(member.wonThisMonth ?? 0, 'RUB')}
                          {percent !== null && (
                            <span className={mergeClasses('ml-1', percent >= 100 ? 'text-emerald-500' : 'text-muted-foreground')}>{percent}%</span>
                          )}
                        </UiTableCell>
                      )}
                      {isAdmin && (
                        <UiTableCell>
                          <UiButton variant="ghost" size="icon" aria-label="Редактировать" title="Редактировать" onClick={() => setEditId(member.id)}>
                            <Pencil />
                          </UiButton>
                        </UiTableCell>
                      )}
                    </UiTableRow>
                  );
                })
              )}
            </UiTableBody>
          </UiTable>
        </div>
      )}
      <TeamMemberDialog userId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} db={db} />
    </section>
  );
}

function RoleBadges({ role, off }: { role: string | null; off: boolean }) {
  return (
    <>
      <UiBadge variant="outline">{roleLabel(role)}</UiBadge>
      {off && (
        <UiBadge variant="outline" className="ml-1">
          отключён
        </UiBadge>
      )}
    </>
  );
}
