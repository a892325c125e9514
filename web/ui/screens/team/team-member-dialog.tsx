import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { toastError } from '../../kit/toast';
import { okValues, useEditForm } from '../../kit/use-edit-form';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { withToast } from '../../kit/with-toast';
import { updateTeamMember, useTeamMember, type TeamExecutor } from '../../../data/team';
import { memberFormFromRow, memberFormValues } from './team-figures';

export type TeamMemberDialogProps = { userId: string | null; open: boolean; onOpenChange: (open: boolean) => void; db: TeamExecutor };

export function TeamMemberDialog({ userId, open, onOpenChange, db }: TeamMemberDialogProps) {
  const { member, isLoading } = useTeamMember(userId);
  const { form, set, filled, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: userId,
    open,
    row: member,
    isLoading,
    fromRow: memberFormFromRow,
    empty: () => memberFormFromRow(null),
  });
  const canSave = !saving && !loading && !vanished;

  const handleSave = () =>
    runSave(async () => {
      if (!userId || !canSave) return;
      const result = memberFormValues(form, filled);
      if (!result.ok) {
        toastError(result.message);
        return;
      }
      const patch = changes(okValues(memberFormValues), result.values);
      const written = await withToast(() => updateTeamMember(db, userId, patch), { success: 'Сохранено' });
      if (written !== null) onOpenChange(false);
    });

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="team-member-dialog" className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{member?.name || member?.email || 'Сотрудник'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : undefined}>
            {vanished
              ? 'Сотрудник удалён на другом устройстве: сохранить изменения нельзя.'
              : 'Роль и доступ меняются в веб-версии — оффлайн-очередь такие поля не принимает.'}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={3} />
        ) : (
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
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton disabled={!canSave} onClick={() => void handleSave()}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
