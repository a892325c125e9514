// Projects: the list and board query, the edit dialog's rows, the tasks panel and
// the project writes. Deal titles are read straight from "Deal" for the "from deal" badge.
import { useLiveQuery } from '../org-database';
import { executeInChunks } from '../database/sql-chunks';
import { patchRow, type PatchColumns } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';
import type { TaskDatabase, TaskTransaction } from './tasks';

/** Ids per `IN` list of a bulk statement on projects. */
export const PROJECT_BULK_CHUNK = 50;

/** The tasks panel shows this many of a project's newest tasks. */
export const PROJECT_PANEL_TASK_LIMIT = 50;

export type ProjectListRow = {
  id: string;
  name: string | null;
  status: string | null;
  progress: number | null;
  dueDate: string | null;
  companyId: string | null;
  organizationId: string | null;
  dealId: string | null;
  tasks: number;
  companyName: string | null;
  dealTitle: string | null;
};

export const PROJECTS_LIST_SQL = `SELECT p.id, p.name, p.status, p.progress, p.dueDate, p.companyId, p.organizationId, p.dealId,
  (SELECT COUNT(*) FROM "Task" t WHERE t.projectId = p.id) AS tasks,
  (SELECT c.name FROM "Company" c WHERE c.id = p.companyId) AS companyName,
  (SELECT d.title FROM "Deal" d WHERE d.id = p.dealId) AS dealTitle
FROM "Project" p
ORDER BY p.createdAt DESC`;

export type ProjectEditRow = {
  id: string;
  name: string | null;
  description: string | null;
  status: string | null;
  dueDate: string | null;
  companyId: string | null;
  budget: number | null;
};

export const PROJECT_EDIT_SQL = `SELECT id, name, description, status, dueDate, companyId, budget FROM "Project" WHERE id = ?`;

export type ProjectTaskRow = { id: string; title: string | null; status: string | null };

export const PROJECT_TASKS_SQL = `SELECT id, title, status FROM "Task" WHERE projectId = ?
ORDER BY createdAt DESC LIMIT ${PROJECT_PANEL_TASK_LIMIT}`;

// ---- Writes ----------------------------------------------------------------

export async function insertProject(db: TaskTransaction, project: { id: string; name: string; now: string }): Promise<void> {
  await db.execute(
    `INSERT INTO "Project" (id, name, status, progress, budget, budgetCurrency, budgetOriginal, createdAt, updatedAt)
     VALUES (?, ?, 'ACTIVE', 0, 0, 'RUB', 0, ?, ?)`,
    [project.id, project.name, project.now, project.now],
  );
}

export async function setProjectStatus(db: TaskTransaction, id: string, status: string, now: string): Promise<void> {
  await db.execute(`UPDATE "Project" SET status = ?, updatedAt = ? WHERE id = ?`, [status, now, id]);
}

/** One transaction, one statement per chunk of ids. Tasks of the projects are the backend's to remove. */
export async function bulkDeleteProjects(db: TaskDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Project" WHERE id IN (?…)`, ids, PROJECT_BULK_CHUNK));
}

export type ProjectEdit = {
  name: string;
  description: string | null;
  status: string;
  dueDate: string | null;
  companyId: string | null;
  budget: number;
};

const PROJECT_COLUMNS: PatchColumns<ProjectEdit> = {
  name: ['name'],
  description: ['description'],
  status: ['status'],
  dueDate: ['dueDate'],
  companyId: ['companyId'],
  budget: ['budget', 'budgetOriginal'],
};

/** Writes the fields the dialog changed; ROW_GONE when the project no longer exists (nothing written). */
export function updateProjectFields(db: TaskDatabase, id: string, patch: Partial<ProjectEdit>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'Project', id, patch, PROJECT_COLUMNS, now);
}

export async function insertProjectTask(
  db: TaskTransaction,
  task: { id: string; title: string; projectId: string; now: string },
): Promise<void> {
  await db.execute(
    `INSERT INTO "Task" (id, title, status, priority, projectId, createdAt, updatedAt) VALUES (?, ?, 'TODO', 'MEDIUM', ?, ?, ?)`,
    [task.id, task.title, task.projectId, task.now, task.now],
  );
}

// ---- Live queries ----------------------------------------------------------

export function useProjectsList(): { projects: ProjectListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ProjectListRow>(PROJECTS_LIST_SQL);
  return { projects: data, isLoading };
}

export function useProjectEditRow(projectId: string | null): { project: ProjectEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ProjectEditRow>(PROJECT_EDIT_SQL, [projectId ?? ''], { perRecord: true });
  return { project: data[0] ?? null, isLoading };
}

export function useProjectTasks(projectId: string): { tasks: ProjectTaskRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ProjectTaskRow>(PROJECT_TASKS_SQL, [projectId], { perRecord: true });
  return { tasks: data, isLoading };
}
