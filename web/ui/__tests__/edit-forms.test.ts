// The edit forms that hold numbers, one row each: a stored number past the bound that typed numbers
// get (synced from elsewhere) fills its field in plain digits, is not checked while the field still
// shows it, and is not part of the patch of a save that changed only the name.
import { describe, expect, it } from 'vitest';
import { dealFormFields, dealFormFromRow, type DealEditForm } from '../kit/deals/deal-edit-form';
import { changedFields } from '../kit/use-edit-form';
import { ruleFormFromRow, checkRuleForm, type RuleForm } from '../screens/automations/rule-form';
import { catalogFormFromRow, catalogFormValues, type CatalogForm } from '../screens/catalog/catalog-form';
import { projectFormFromRow, projectFormValues, type ProjectForm } from '../screens/projects/project-rules';
import { taskFormFromRow, taskFormValues, type TaskEditForm } from '../screens/tasks/task-edit-form';
import { memberFormFromRow, memberFormValues, type MemberForm } from '../screens/team/team-figures';

type Read<Form> = (form: Form, filled: Form | null) => { ok: true; values: object } | { ok: false; message: string };

type Case<Form> = {
  form: string;
  filled: Form;
  /** The field that shows the stored number, its plain text, and the field the user renames. */
  number: keyof Form;
  shown: string;
  name: keyof Form;
  read: Read<Form>;
  /** The values a save of the renamed form changes. */
  renamed: object;
};

const BIG = 1e21;
const BIG_TEXT = '1000000000000000000000';

const readDeal: Read<DealEditForm> = (form, filled) => {
  const result = dealFormFields(form, [], filled);
  return result.ok ? { ok: true, values: result.fields } : result;
};

const CASES = [
  {
    form: 'deal',
    filled: dealFormFromRow({
      id: 'd', title: 'Сделка', description: null, comment: null, budget: BIG, budgetCurrency: 'RUB',
      companyId: null, contactId: null, stageId: 's', customFields: null, expectedCloseAt: null,
    }),
    number: 'budget', shown: BIG_TEXT, name: 'title', read: readDeal, renamed: { title: 'Новое имя' },
  } satisfies Case<DealEditForm>,
  {
    form: 'project',
    filled: projectFormFromRow({ id: 'p', name: 'Проект', description: null, status: 'ACTIVE', dueDate: null, companyId: null, budget: BIG }),
    number: 'budget', shown: BIG_TEXT, name: 'name', read: projectFormValues, renamed: { name: 'Новое имя' },
  } satisfies Case<ProjectForm>,
  {
    form: 'catalog',
    filled: catalogFormFromRow({ id: 'c', name: 'Аудит', sku: null, unit: null, price: -BIG }),
    number: 'price', shown: `-${BIG_TEXT}`, name: 'name', read: catalogFormValues, renamed: { name: 'Новое имя' },
  } satisfies Case<CatalogForm>,
  {
    // A negative monthly plan, which the dashboard expects can exist.
    form: 'team',
    filled: memberFormFromRow({ id: 'u', name: 'Анна', email: null, role: 'MANAGER', isActive: 1, jobTitle: 'Менеджер', hourlyRate: 500, monthlyRevenueGoal: -5 }),
    number: 'monthlyRevenueGoal', shown: '-5', name: 'jobTitle', read: memberFormValues, renamed: { jobTitle: 'Новое имя' },
  } satisfies Case<MemberForm>,
  {
    form: 'task',
    filled: taskFormFromRow({ title: 'Задача', description: null, status: 'TODO', priority: 'MEDIUM', dueDate: null, projectId: null, estimateHours: BIG, assigneeIds: null }),
    number: 'estimate', shown: BIG_TEXT, name: 'title', read: (form, filled) => taskFormValues(form, null, filled), renamed: { title: 'Новое имя' },
  } satisfies Case<TaskEditForm>,
  {
    form: 'rule',
    filled: ruleFormFromRow({
      name: 'Правило', isActive: 1, triggerType: 'DEAL_STAGE_CHANGED', triggerValue: 's', actionType: 'CREATE_FOLLOW_UP_REMINDER',
      actionUserId: null, actionConfig: JSON.stringify({ days: BIG }), conditions: JSON.stringify({ budgetMin: -BIG }),
    }),
    number: 'days', shown: BIG_TEXT, name: 'name', read: checkRuleForm, renamed: { name: 'Новое имя' },
  } satisfies Case<RuleForm>,
] as Case<object>[];

const values = (result: ReturnType<Read<object>>) => {
  if (!result.ok) throw new Error(result.message);
  return result.values;
};

describe('a stored number past the typed bound', () => {
  it.each(CASES)('$form: fills its field in plain digits and reads back as stored', ({ filled, number, shown, read }) => {
    expect(filled[number]).toBe(shown);
    expect(read(filled, filled).ok).toBe(true);
  });

  it.each(CASES)('$form: a save of a changed name changes only the name', ({ filled, name, read, renamed }) => {
    const form = { ...filled, [name]: 'Новое имя' };
    expect(changedFields(values(read(filled, filled)), values(read(form, filled)))).toEqual(renamed);
  });

  it.each(CASES)('$form: the same number typed anew is checked against the bound', ({ filled, number, shown, read }) => {
    const typed = { ...filled, [number]: ` ${shown}` };
    expect(read(typed, filled).ok).toBe(false);
  });
});
