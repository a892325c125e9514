import { CodeSelect, type CodeOptions } from '../../kit/code-select';
import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { NONE_VALUE, fromSelectValue } from '../../kit/none-value';
import { useEditForm } from '../../kit/use-edit-form';
import { insertRule, updateRule, useRule, useRuleDatabase, useRuleOptions } from '../../../data/records/automations';
import { RuleConditionFields } from './rule-condition-fields';
import {
  AUTOMATION_ACTIONS,
  AUTOMATION_TRIGGERS,
  EMPTY_RULE_FORM,
  FOLLOW_UP,
  RULE_FORM_SOURCES,
  checkRuleForm,
  ruleFormFromRow,
} from './rule-form';
import { TASK_STATUS_LABELS } from '../../kit/task-codes';

const TRIGGER_OPTIONS = Object.entries(AUTOMATION_TRIGGERS);
const ACTION_OPTIONS = Object.entries(AUTOMATION_ACTIONS);

export type AutomationRuleDialogProps = { ruleId?: string | null; open: boolean; onOpenChange: (open: boolean) => void };

export function AutomationRuleDialog({ ruleId = null, open, onOpenChange }: AutomationRuleDialogProps) {
  const db = useRuleDatabase();
  const { rule, isLoading } = useRule(ruleId);
  const { stages, users } = useRuleOptions();
  const edit = useEditForm({
    recordId: ruleId,
    open,
    row: rule,
    isLoading,
    fromRow: ruleFormFromRow,
    empty: () => EMPTY_RULE_FORM,
  });
  const { form, set, checked } = edit;

  const valueOptions: CodeOptions =
    form.trigger === 'DEAL_STAGE_CHANGED'
      ? stages.map((stage) => [stage.id, stage.name ?? stage.id])
      : Object.entries(TASK_STATUS_LABELS);
  const userOptions: CodeOptions = [
    [NONE_VALUE, '— по умолчанию —'],
    ...users.map((user): [string, string] => [user.id, user.name || user.email || user.id]),
  ];

  const handleSave = (): EditSave | null => {
    const read = checked(checkRuleForm, RULE_FORM_SOURCES);
    if (read === null) return null;
    const now = new Date().toISOString();
    if (ruleId === null) return { write: () => insertRule(db, crypto.randomUUID(), read.values, now), success: 'Правило создано' };
    return { write: () => updateRule(db, ruleId, read.changed, now), success: 'Правило обновлено' };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="rule-dialog"
      className="max-h-[85vh] max-w-lg overflow-y-auto"
      title={ruleId !== null ? 'Правило' : 'Новое правило'}
      description="Триггер, действие и условия правила"
      vanishedNotice="Правило удалено на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={6}
      canSave={form.name.trim() !== ''}
      onSave={handleSave}
      ctrlEnterSaves={false}
    >
      <FormField label="Название" htmlFor="au-name">
        <UiInput id="au-name" value={form.name} onChange={(event) => set({ name: event.target.value })} />
      </FormField>
      <div className="grid grid-cols-2 gap-3">
        <CodeSelect label="Триггер" value={form.trigger} options={TRIGGER_OPTIONS} unknown="empty" onValueChange={(trigger) => set({ trigger, triggerValue: '' })} />
        <CodeSelect
          label={form.trigger === 'DEAL_STAGE_CHANGED' ? 'Стадия' : 'Статус'}
          value={form.triggerValue}
          placeholder="Выберите…"
          options={valueOptions}
          unknown="empty"
          onValueChange={(triggerValue) => set({ triggerValue })}
        />
      </div>
      <div className="grid grid-cols-2 gap-3">
        <CodeSelect label="Действие" value={form.action} options={ACTION_OPTIONS} unknown="empty" onValueChange={(action) => set({ action })} />
        <CodeSelect
          label="Получатель"
          value={form.recipientId === '' ? NONE_VALUE : form.recipientId}
          options={userOptions}
          unknown="empty"
          onValueChange={(value) => set({ recipientId: fromSelectValue(value) ?? '' })}
        />
      </div>
      {form.action === FOLLOW_UP && (
        <div className="grid grid-cols-2 gap-3">
          <FormField label="Через дней" htmlFor="au-days">
            <UiInput id="au-days" inputMode="numeric" value={form.days} onChange={(event) => set({ days: event.target.value })} />
          </FormField>
          <FormField label="Текст (необязательно)" htmlFor="au-text">
            <UiInput id="au-text" value={form.reminderText} onChange={(event) => set({ reminderText: event.target.value })} />
          </FormField>
        </div>
      )}
      <RuleConditionFields form={form} onChange={set} />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.active} onChange={(event) => set({ active: event.target.checked })} />
        Активно
      </label>
    </EditDialog>
  );
}
