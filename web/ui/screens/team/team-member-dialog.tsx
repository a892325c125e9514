import { useRef, useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { updateTeamMember, useTeamMember, type TeamExecutor } from '../../../data/team';
import { memberFormFromRow, memberFormValues, type MemberForm } from './team-figures';

export type TeamMemberDialogProps = { userId: string | null; open: boolean; onOpenChange: (open: boolean) => void; db: TeamExecutor };

type FillKey = { userId: string | null; open: boolean; filled: boolean };

export function TeamMemberDialog({ userId, open, onOpenChange, db }: TeamMemberDialogProps) {
  const { member } = useTeamMember(userId);
  const [form, setForm] = useState<MemberForm>(() => memberFormFromRow(null));
  const [fillKey, setFillKey] = useState<FillKey>({ userId: null, open: false, filled: false });
  const busy = useRef(false);

  if (fillKey.userId !== userId || fillKey.open !== open || (!fillKey.filled && member)) {
    setFillKey({ userId, open, filled: member !== null });
    setForm(memberFormFromRow(member));
  }

  const set = (change: Partial<MemberForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (!userId || busy.current) return;
    const result = memberFormValues(form);
    if (!result.ok) {
      toastError(result.message);
      return;
    }
    busy.current = true;
    const written = await withToast(() => updateTeamMember(db, userId, result.values), { success: 'Сохранено' });
    busy.current = false;
    if (written !== null) onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="team-member-dialog" className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{member?.name || member?.email || 'Сотрудник'}</UiDialogTitle>
          <UiDialogDescription>Роль и доступ меняются в веб-версии — оффлайн-очередь такие поля не принимает.</UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <FormField label="Должность" htmlFor="m-job">
            <UiInput id="m-job" placeholder="Менеджер по продажам" value={form.jobTitle} onChange={(event) => set({ jobTitle: event.target.value })} />
          </FormField>
          <FormField label="Себестоимость часа, ₽" htmlFor="m-rate">
            <UiInput id="m-rate" inputMode="decimal" value={form.hourlyRate} onChange={(event) => set({ hourlyRate: event.target.value })} />
          </FormField>
          <FormField label="Личный план продаж на месяц, ₽" htmlFor="m-goal">
            <UiInput id="m-goal" inputMode="decimal" value={form.monthlyRevenueGoal} onChange={(event) => set({ monthlyRevenueGoal: event.target.value })} />
          </FormField>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={() => void handleSave()}>Сохранить</UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
