// The edit forms that hold numbers, one row each: a stored number past the bound that typed numbers
// get (synced from elsewhere) fills its field in plain digits, is not checked while the field still
// shows it, and is not part of the patch of a save that changed only the name.
import { describe, expect, it } from 'vitest';
import { DEAL_FORM_SOURCES, dealFormFields, dealFormFromRow, type DealEditForm } from '../kit/deals/deal-edit-form';
import { LEAD_FORM_SOURCES, leadFormFromRow, leadFormValues, type LeadForm } from '../kit/leads/lead-form';
import { changedBySource, changedFields, type FieldSources } from '../kit/use-edit-form';
import { RULE_FORM_SOURCES, ruleFormFromRow, checkRuleForm, type RuleForm } from '../screens/automations/rule-form';
import { catalogFormFromRow, catalogFormValues, type CatalogForm } from '../screens/catalog/catalog-form';
import { PROJECT_FORM_SOURCES, projectFormFromRow, projectFormValues, type ProjectForm } from '../screens/projects/project-rules';
import { TASK_FORM_SOURCES, taskFormFromRow, taskFormValues, type TaskEditForm } from '../screens/tasks/task-edit-form';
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

type UnreadCase<Form> = {
  form: string;
  /** Filled from a synced row that the dialog's own reading refuses. */
  filled: Form;
  read: Read<Form>;
  sources: FieldSources<Form, object>;
  /** What the user mends, and the values that alone are written. */
  mend: Partial<Form>;
  written: object;
  /** A further field the user changes, and what it adds to the write. */
  also: Partial<Form>;
  alsoWritten: object;
};

const UNREAD_CASES = [
  {
    form: 'project',
    filled: projectFormFromRow({ id: 'p', name: null, description: 'Чужое описание', status: 'ON_HOLD', dueDate: '2026-03-01T00:00:00.000Z', companyId: 'c1', budget: 5 }),
    read: projectFormValues, sources: PROJECT_FORM_SOURCES as FieldSources<ProjectForm, object>,
    mend: { name: 'Сайт' }, written: { name: 'Сайт' },
    also: { deadline: '' }, alsoWritten: { dueDate: null },
  } satisfies UnreadCase<ProjectForm>,
  {
    form: 'task',
    filled: taskFormFromRow({ title: ' ', description: null, status: 'IN_REVIEW', priority: 'HIGH', dueDate: null, projectId: 'p1', estimateHours: 2, assigneeIds: '["u2","u1"]' }),
    read: (form, filled) => taskFormValues(form, null, filled), sources: TASK_FORM_SOURCES as FieldSources<TaskEditForm, object>,
    mend: { title: 'Позвонить' }, written: { title: 'Позвонить' },
    also: { estimate: '3' }, alsoWritten: { estimateHours: 3 },
  } satisfies UnreadCase<TaskEditForm>,
  {
    form: 'deal',
    filled: dealFormFromRow({
      id: 'd', title: null, description: null, comment: 'Чужой комментарий', budget: 100, budgetCurrency: 'USD',
      companyId: null, contactId: 'ct1', stageId: 's', customFields: '{"src":"Сайт"}', expectedCloseAt: null,
    }),
    read: readDeal, sources: DEAL_FORM_SOURCES as FieldSources<DealEditForm, object>,
    mend: { title: 'Поставка' }, written: { title: 'Поставка' },
    also: { expectedClose: '2026-05-10' }, alsoWritten: { expectedCloseAt: '2026-05-10T00:00:00.000Z' },
  } satisfies UnreadCase<DealEditForm>,
  {
    form: 'lead',
    filled: leadFormFromRow({ id: 'l', name: null, email: null, phone: '+7 900', source: 'SITE', status: 'NEW', message: 'Чужое', contactId: null }),
    read: leadFormValues, sources: LEAD_FORM_SOURCES as FieldSources<LeadForm, object>,
    mend: { name: 'Ирина' }, written: { name: 'Ирина' },
    also: { phone: '' }, alsoWritten: { phone: null },
  } satisfies UnreadCase<LeadForm>,
  {
    form: 'rule',
    filled: ruleFormFromRow({
      name: '', isActive: 1, triggerType: 'DEAL_STAGE_CHANGED', triggerValue: 's', actionType: 'CREATE_FOLLOW_UP_REMINDER',
      actionUserId: null, actionConfig: JSON.stringify({ days: 3, text: 'Позвонить' }), conditions: JSON.stringify({ budgetMin: 10 }),
    }),
    read: checkRuleForm, sources: RULE_FORM_SOURCES as FieldSources<RuleForm, object>,
    mend: { name: 'Follow-up' }, written: { name: 'Follow-up' },
    also: { days: '5' }, alsoWritten: { actionConfig: '{"days":5,"text":"Позвонить"}' },
  } satisfies UnreadCase<RuleForm>,
] as UnreadCase<object>[];

describe('a stored row whose form does not read back', () => {
  it.each(UNREAD_CASES)('$form: the filled form is refused by its own reading', ({ filled, read }) => {
    expect(read(filled, filled).ok).toBe(false);
  });

  it.each(UNREAD_CASES)('$form: a save writes only the mended field, then only what else the user changed', ({ filled, read, sources, mend, written, also, alsoWritten }) => {
    const mended = { ...filled, ...mend };
    expect(changedBySource(filled, mended, values(read(mended, filled)), sources)).toEqual(written);
    const changed = { ...mended, ...also };
    expect(changedBySource(filled, changed, values(read(changed, filled)), sources)).toEqual({ ...written, ...alsoWritten });
  });
});
