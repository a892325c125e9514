// Pure rules of the projects screen: search, the overdue mark, board grouping and the edit form.
import { utcDateInputValue, utcMidnightIso } from '../../kit/dates';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../../kit/none-value';
import { parseUserNumber, readFormNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';
import { PROJECT_STATUSES, effectiveProjectStatus } from '../../../shared/project-statuses';
import type { FieldSources } from '../../kit/use-edit-form';
import type { ProjectEdit, ProjectEditRow, ProjectListRow } from '../../../data/records/projects';

/** Projects whose name or company contains the trimmed, lower-cased search text, in query order. */
export function filterProjects<Row extends Pick<ProjectListRow, 'name' | 'companyName'>>(projects: readonly Row[], search: string): Row[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return [...projects];
  return projects.filter(
    (project) => (project.name ?? '').toLowerCase().includes(needle) || (project.companyName ?? '').toLowerCase().includes(needle),
  );
}

/**
 * Overdue: the stored deadline's date lies before today's local date (yyyy-mm-dd), and the
 * project is neither completed nor archived. A project due today never is.
 */
export function isProjectOverdue(project: Pick<ProjectListRow, 'dueDate' | 'status'>, todayLocalDate: string): boolean {
  const due = utcDateInputValue(project.dueDate);
  if (due === '') return false;
  const status = effectiveProjectStatus(project.status);
  return due < todayLocalDate && status !== 'COMPLETED' && status !== 'ARCHIVED';
}

/** Board columns: each status's projects in query order; codes outside the table have no column. */
export function groupProjectsByStatus<Row extends Pick<ProjectListRow, 'status'>>(projects: readonly Row[]): Map<string, Row[]> {
  const groups = new Map<string, Row[]>(PROJECT_STATUSES.map((status) => [status.code, []]));
  for (const project of projects) groups.get(effectiveProjectStatus(project.status))?.push(project);
  return groups;
}

export type ProjectForm = {
  name: string;
  description: string;
  status: string;
  deadline: string;
  company: string;
  budget: string;
};

export const EMPTY_PROJECT_FORM: ProjectForm = { name: '', description: '', status: 'ACTIVE', deadline: '', company: NONE_VALUE, budget: '' };

export function projectFormFromRow(row: ProjectEditRow): ProjectForm {
  return {
    name: row.name ?? '',
    description: row.description ?? '',
    status: effectiveProjectStatus(row.status),
    deadline: utcDateInputValue(row.dueDate),
    company: toSelectValue(row.companyId),
    budget: plainNumberText(row.budget),
  };
}

/** The form fields each stored value is read from. */
export const PROJECT_FORM_SOURCES: FieldSources<ProjectForm, ProjectEdit> = {
  name: ['name'],
  description: ['description'],
  status: ['status'],
  dueDate: ['deadline'],
  companyId: ['company'],
  budget: ['budget'],
};

export type ProjectFormValues = { ok: true; values: ProjectEdit } | { ok: false; message: string };

/**
 * The row values of a form: an empty budget is 0, a typed budget that is no number is refused; one
 * left as `filled` shows it is the stored budget.
 */
export function projectFormValues(form: ProjectForm, filled: ProjectForm | null = null): ProjectFormValues {
  const name = form.name.trim();
  if (name === '') return { ok: false, message: 'Введите название' };
  const budget = readFormNumber(form.budget, filled?.budget, (text) => parseUserNumber(text, 'money'));
  if (!budget.ok) return { ok: false, message: `Бюджет: ${budget.message.toLowerCase()}` };
  const description = form.description.trim();
  return {
    ok: true,
    values: {
      name,
      description: description === '' ? null : description,
      status: form.status,
      dueDate: utcMidnightIso(form.deadline),
      companyId: fromSelectValue(form.company),
      budget: budget.value ?? 0,
    },
  };
}
