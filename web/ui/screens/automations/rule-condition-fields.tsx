import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { AUTOMATION_PRIORITIES, DEAL_TRIGGER, togglePriority, type RuleForm } from './rule-form';

export type RuleConditionFieldsProps = { form: RuleForm; onChange: (change: Partial<RuleForm>) => void };

/** Budget bounds for the deal trigger, priority chips for the task trigger. */
export function RuleConditionFields({ form, onChange }: RuleConditionFieldsProps) {
  if (form.trigger === DEAL_TRIGGER) {
    return (
      <div className="grid grid-cols-2 gap-3">
        <FormField label="Бюджет от, ₽" htmlFor="au-bmin">
          <UiInput id="au-bmin" inputMode="decimal" value={form.budgetMin} onChange={(event) => onChange({ budgetMin: event.target.value })} />
        </FormField>
        <FormField label="Бюджет до, ₽" htmlFor="au-bmax">
          <UiInput id="au-bmax" inputMode="decimal" value={form.budgetMax} onChange={(event) => onChange({ budgetMax: event.target.value })} />
        </FormField>
      </div>
    );
  }
  if (form.trigger !== 'TASK_STATUS_CHANGED') return null;
  return (
    <FormField label="Приоритеты (условие)">
      <div className="flex flex-wrap gap-2">
        {Object.entries(AUTOMATION_PRIORITIES).map(([code, label]) => {
          const chosen = form.priorities.includes(code);
          return (
            <button
              key={code}
              type="button"
              aria-pressed={chosen}
              onClick={() => onChange({ priorities: togglePriority(form.priorities, code) })}
              className={mergeClasses(
                'rounded-full border px-3 py-1 text-xs transition-colors',
                chosen ? 'border-primary bg-primary/10 text-primary' : 'border-border text-muted-foreground hover:bg-accent',
              )}
            >
              {label}
            </button>
          );
        })}
      </div>
    </FormField>
  );
}
