import { describe, expect, it } from 'vitest';
import { PROJECT_STATUSES, projectStatusEntry, projectStatusLabel } from '../../../../shared/project-statuses';
import { filterProjects, groupProjectsByStatus, isProjectOverdue, projectFormFromRow, projectFormValues, EMPTY_PROJECT_FORM } from '../project-rules';

describe('PROJECT_STATUSES', () => {
  it('holds the four statuses in board order with their labels and colours', () => {
    expect(PROJECT_STATUSES.map((s) => [s.code, s.label, s.color, s.textClass])).toEqual([
      ['ACTIVE', 'Активен', '#10b981', 'text-emerald-600 dark:text-emerald-400'],
      ['ON_HOLD', 'Пауза', '#f59e0b', 'text-amber-600 dark:text-amber-400'],
      ['COMPLETED', 'Завершён', '#0ea5e9', 'text-sky-600 dark:text-sky-400'],
      ['ARCHIVED', 'Архив', '#94a3b8', 'text-muted-foreground'],
    ]);
  });

  it.each([
    [null, 'Активен'],
    ['', 'Активен'],
    ['ON_HOLD', 'Пауза'],
    ['LEGACY', 'Активен'],
    ['constructor', 'Активен'],
  ])('shows status %s as %s in the list', (status, label) => {
    expect(projectStatusEntry(status).label).toBe(label);
  });

  it('names an unknown code by itself in the status toast', () => {
    expect(projectStatusLabel('COMPLETED')).toBe('Завершён');
    expect(projectStatusLabel('LEGACY')).toBe('LEGACY');
  });
});

describe('project grouping', () => {
  it('puts NULL status in the active column, keeps query order and drops unknown codes', () => {
    const rows = [
      { id: 'a', status: 'COMPLETED' },
      { id: 'b', status: null },
      { id: 'c', status: 'LEGACY' },
      { id: 'd', status: 'ACTIVE' },
      { id: 'e', status: 'ARCHIVED' },
    ];
    const groups = groupProjectsByStatus(rows);
    expect([...groups.keys()]).toEqual(['ACTIVE', 'ON_HOLD', 'COMPLETED', 'ARCHIVED']);
    expect([...groups.values()].map((g) => g.map((r) => r.id))).toEqual([['b', 'd'], [], ['a'], ['e']]);
  });

  it('searches name and company, trimmed and case-insensitive, Cyrillic included', () => {
    const rows = [
      { id: '1', name: 'Сайт Альфа', companyName: null },
      { id: '2', name: 'CRM', companyName: 'ООО Альфа' },
      { id: '3', name: null, companyName: null },
    ];
    expect(filterProjects(rows, '  альфа ').map((r) => r.id)).toEqual(['1', '2']);
    expect(filterProjects(rows, '').map((r) => r.id)).toEqual(['1', '2', '3']);
  });
});

describe('overdue projects', () => {
  const today = '2026-12-15';
  it.each([
    ['2026-12-14T00:00:00.000Z', 'ACTIVE', true],
    ['2026-12-14T00:00:00.000Z', null, true],
    ['2026-12-14T00:00:00.000Z', 'LEGACY', true],
    ['2026-12-15T00:00:00.000Z', 'ACTIVE', false],
    ['2026-12-16T00:00:00.000Z', 'ACTIVE', false],
    ['2026-12-14T00:00:00.000Z', 'COMPLETED', false],
    ['2026-12-14T00:00:00.000Z', 'ARCHIVED', false],
    [null, 'ACTIVE', false],
    ['скоро', 'ACTIVE', false],
  ])('due %s with status %s: %s', (dueDate, status, overdue) => {
    expect(isProjectOverdue({ dueDate, status }, today)).toBe(overdue);
  });
});

describe('project edit form', () => {
  const row = { id: 'p', name: ' Сайт ', description: null, status: null, dueDate: '2026-03-29T00:00:00.000Z', companyId: null, budget: 1500.5 };

  it('fills from the row and writes the date back as UTC midnight of the same date', () => {
    const form = projectFormFromRow(row);
    expect(form).toEqual({ name: ' Сайт ', description: '', status: 'ACTIVE', deadline: '2026-03-29', company: '__none__', budget: '1500.5' });
    const result = projectFormValues(form);
    expect(result).toEqual({
      ok: true,
      values: { name: 'Сайт', description: null, status: 'ACTIVE', dueDate: '2026-03-29T00:00:00.000Z', companyId: null, budget: 1500.5 },
    });
  });

  it.each([
    ['', 0],
    ['1 234,5', 1234.5],
    ['\u00a0200 000', 200000],
  ])('reads the budget %j as %d', (budget, value) => {
    const result = projectFormValues({ ...EMPTY_PROJECT_FORM, name: 'X', budget });
    expect(result.ok && result.values.budget).toBe(value);
  });

  it.each(['abc', '12,3,4', 'Infinity', '-5', '2 000 000 000 000'])('refuses the budget %j instead of storing 0', (budget) => {
    expect(projectFormValues({ ...EMPTY_PROJECT_FORM, name: 'X', budget }).ok).toBe(false);
  });

  it('clears the deadline to NULL and refuses an empty name', () => {
    const result = projectFormValues({ ...EMPTY_PROJECT_FORM, name: 'X', deadline: '' });
    expect(result.ok && result.values.dueDate).toBeNull();
    expect(projectFormValues({ ...EMPTY_PROJECT_FORM, name: '   ' }).ok).toBe(false);
  });
});
