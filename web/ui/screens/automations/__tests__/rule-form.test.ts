import { describe, expect, it } from 'vitest';
import { EMPTY_RULE_FORM, RULE_MESSAGES, checkRuleForm, parseRuleJson, ruleFormFromRow, togglePriority, type RuleForm } from '../rule-form';

const form = (change: Partial<RuleForm>): RuleForm => ({ ...EMPTY_RULE_FORM, name: 'Правило', triggerValue: 'DONE', ...change });

const stored = (change: Partial<RuleForm>) => {
  const check = checkRuleForm(form(change));
  if (!check.ok) throw new Error(check.message);
  return check.values;
};

describe('parseRuleJson', () => {
  it.each([
    ['{"days":3}', { days: 3 }],
    ['', null],
    ['   ', null],
    [null, null],
    ['not json', null],
    ['[1,2]', null],
    ['null', null],
    ['5', null],
    ['"text"', null],
  ])('%j gives %j', (text, expected) => {
    expect(parseRuleJson(text)).toEqual(expected);
  });
});

describe('checkRuleForm', () => {
  it.each([
    ['a blank name first, whatever else is wrong', { name: '  ', triggerValue: '', action: 'CREATE_FOLLOW_UP_REMINDER' }, RULE_MESSAGES.name],
    ['then a missing trigger value', { triggerValue: '', action: 'CREATE_FOLLOW_UP_REMINDER' }, RULE_MESSAGES.triggerValue],
    ['then a follow-up on the task trigger, also with days', { action: 'CREATE_FOLLOW_UP_REMINDER', days: '3' }, RULE_MESSAGES.followUpTrigger],
    ['then missing days', { trigger: 'DEAL_STAGE_CHANGED', action: 'CREATE_FOLLOW_UP_REMINDER', days: ' ' }, RULE_MESSAGES.days],
    ['then days that are no number', { trigger: 'DEAL_STAGE_CHANGED', action: 'CREATE_FOLLOW_UP_REMINDER', days: 'abc' }, RULE_MESSAGES.daysNumber],
    ['then a lower budget bound that is no number', { trigger: 'DEAL_STAGE_CHANGED', budgetMin: '10k', budgetMax: 'x' }, RULE_MESSAGES.budgetMin],
    ['then an upper one', { trigger: 'DEAL_STAGE_CHANGED', budgetMax: '1e5' }, RULE_MESSAGES.budgetMax],
  ])('refuses %s', (_, change, message) => {
    expect(checkRuleForm(form(change))).toEqual({ ok: false, message });
  });

  it('writes the follow-up config with days first and the trimmed text only when given', () => {
    const base = { trigger: 'DEAL_STAGE_CHANGED', triggerValue: 'stage-1', action: 'CREATE_FOLLOW_UP_REMINDER' };
    expect(stored({ ...base, days: '3' }).actionConfig).toBe('{"days":3}');
    expect(stored({ ...base, days: '2', reminderText: '  Позвонить  ' }).actionConfig).toBe('{"days":2,"text":"Позвонить"}');
    expect(stored({ ...base, action: 'NOTIFY_USER', days: '2' }).actionConfig).toBeNull();
  });

  it.each([
    ['only the upper bound', { budgetMax: '500' }, '{"budgetMax":500}'],
    ['both bounds, typed the Russian way', { budgetMin: '1 000,5', budgetMax: '2000' }, '{"budgetMin":1000.5,"budgetMax":2000}'],
    ['no bound', {}, null],
    ['priorities chosen under the deal trigger', { priorities: ['HIGH'] }, null],
  ])('deal trigger with %s', (_, change, conditions) => {
    expect(stored({ trigger: 'DEAL_STAGE_CHANGED', triggerValue: 'stage-1', ...change }).conditions).toBe(conditions);
  });

  it('stores the task priorities in the order they were switched on, ignoring budget fields', () => {
    let chosen = togglePriority([], 'HIGH');
    chosen = togglePriority(chosen, 'LOW');
    expect(stored({ priorities: chosen, budgetMin: 'junk' }).conditions).toBe('{"priorities":["HIGH","LOW"]}');
    chosen = togglePriority(togglePriority(chosen, 'HIGH'), 'HIGH');
    expect(chosen).toEqual(['LOW', 'HIGH']);
    expect(stored({ priorities: [] }).conditions).toBeNull();
  });

  it('stores the trimmed name, the flag and the default recipient as NULL', () => {
    expect(stored({ name: '  Готово  ', active: false })).toMatchObject({ name: 'Готово', isActive: 0, actionUserId: null, actionType: 'NOTIFY_USER' });
  });
});

describe('ruleFormFromRow', () => {
  it('reads stored JSON back and treats an absent flag as on', () => {
    const filled = ruleFormFromRow({
      name: 'R',
      isActive: null,
      triggerType: 'DEAL_STAGE_CHANGED',
      triggerValue: 's1',
      actionType: 'CREATE_FOLLOW_UP_REMINDER',
      actionUserId: null,
      actionConfig: '{"days":5,"text":"Т"}',
      conditions: '{"budgetMin":100}',
    });
    expect(filled).toMatchObject({ active: true, days: '5', reminderText: 'Т', budgetMin: '100', budgetMax: '', recipientId: '' });
  });

  it('fills nothing from JSON that is not an object', () => {
    const filled = ruleFormFromRow({
      name: null,
      isActive: 0,
      triggerType: null,
      triggerValue: null,
      actionType: null,
      actionUserId: 'u1',
      actionConfig: '[3]',
      conditions: 'broken',
    });
    expect(filled).toEqual({ ...EMPTY_RULE_FORM, active: false, recipientId: 'u1' });
  });
});
