import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { useEditForm } from '../../kit/use-edit-form';
import { updateTeamMember, useTeamMember, type TeamExecutor } from '../../../data/records/team';
import { MEMBER_FORM_SOURCES, memberFormFromRow, memberFormValues } from './team-figures';

export type TeamMemberDialogProps = { userId: string | null; open: boolean; onOpenChange: (open: boolean) => void; db: TeamExecutor };

export function TeamMemberDialog({ userId, open, onOpenChange, db }: TeamMemberDialogProps) {
  const { member, isLoading } = useTeamMember(userId);
  const edit = useEditForm({
    recordId: userId,
    open,
    row: member,
    isLoading,
    fromRow: memberFormFromRow,
    empty: () => memberFormFromRow(null),
  });
  const { form, set, checked } = edit;

  const handleSave = (): EditSave | null => {
    if (!userId) return null;
    const read = checked(memberFormValues, MEMBER_FORM_SOURCES);
    if (read === null) return null;
    return { write: () => updateTeamMember(db, userId, read.changed), success: 'Сохранено' };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="team-member-dialog"
      className="max-w-md"
      title={member?.name || member?.email || 'Сотрудник'}
      description="Роль и доступ меняются в веб-версии — оффлайн-очередь такие поля не принимает."
      showDescription
      vanishedNotice="Сотрудник удалён на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={3}
      onSave={handleSave}
      ctrlEnterSaves={false}
    >
      <FormField label="Должность" htmlFor="m-job">
        <UiInput id="m-job" placeholder="Менеджер по продажам" value={form.jobTitle} onChange={(event) => set({ jobTitle: event.target.value })} />
      </FormField>
      <FormField label="Себестоимость часа, ₽" htmlFor="m-rate">
        <UiInput id="m-rate" inputMode="decimal" value={form.hourlyRate} onChange={(event) => set({ hourlyRate: event.target.value })} />
      </FormField>
      <FormField label="Личный план продаж на месяц, ₽" htmlFor="m-goal">
        <UiInput id="m-goal" inputMode="decimal" value={form.monthlyRevenueGoal} onChange={(event) => set({ monthlyRevenueGoal: event.target.value })} />
      </FormField>
    </EditDialog>
  );
}
