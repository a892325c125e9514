// Task templates and their items, and turning a template into the tasks of a project.
import { ROW_GONE, type RowGone } from '../../shared/row-gone';
import { useLiveQuery } from '../org-database';
import type { TaskDatabase, TaskTransaction } from './tasks';

/** A transaction that also reads lists of rows. */
export type ReadingTransaction = TaskTransaction & { getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]> };

export type ReadingDatabase = {
  writeTransaction: <Result>(callback: (tx: ReadingTransaction) => Promise<Result>) => Promise<Result>;
};

export type TemplateRow = { id: string; name: string | null; itemCount: number };

export const TEMPLATES_SQL = `SELECT t.id, t.name, (SELECT COUNT(*) FROM "TaskTemplateItem" i WHERE i.templateId = t.id) AS itemCount
FROM "TaskTemplate" t ORDER BY t.name COLLATE NOCASE ASC`;

export type TemplateItemRow = { id: string; title: string | null; priority: string | null; estimateHours: number | null; order: number | null };

export const TEMPLATE_ITEMS_SQL = `SELECT id, title, priority, estimateHours, "order" FROM "TaskTemplateItem" WHERE templateId = ?
ORDER BY "order" ASC`;

export type ApplyProjectOption = { id: string; name: string | null };

// A project without a status counts as active, so it is offered too.
export const APPLY_PROJECTS_SQL = `SELECT id, name FROM "Project" WHERE status IS NULL OR status != 'ARCHIVED'
ORDER BY name COLLATE NOCASE ASC`;

export async function insertTemplate(db: TaskTransaction, template: { id: string; name: string; now: string }): Promise<void> {
  await db.execute(`INSERT INTO "TaskTemplate" (id, name, createdAt, updatedAt) VALUES (?, ?, ?, ?)`, [
    template.id,
    template.name,
    template.now,
    template.now,
  ]);
}

/** The template's items, then the template, in one transaction; tasks made from it stay. */
export async function deleteTemplate(db: TaskDatabase, id: string): Promise<void> {
  await db.writeTransaction(async (tx) => {
    await tx.execute(`DELETE FROM "TaskTemplateItem" WHERE templateId = ?`, [id]);
    await tx.execute(`DELETE FROM "TaskTemplate" WHERE id = ?`, [id]);
  });
}

export type NewTemplateItem = { id: string; templateId: string; title: string; priority: string; estimateHours: number | null };

/** Appends the item after the last one: its order is the largest order so far plus one (0 for the first). */
export async function insertTemplateItem(db: TaskTransaction, item: NewTemplateItem): Promise<void> {
  await db.execute(
    `INSERT INTO "TaskTemplateItem" (id, title, priority, estimateHours, "order", templateId)
     SELECT ?, ?, ?, ?, COALESCE(MAX("order") + 1, 0), ? FROM "TaskTemplateItem" WHERE templateId = ?`,
    [item.id, item.title, item.priority, item.estimateHours, item.templateId, item.templateId],
  );
}

export async function deleteTemplateItem(db: TaskTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "TaskTemplateItem" WHERE id = ?`, [id]);
}

/** What applying resolves to when the project is archived: nothing was created. */
export const PROJECT_ARCHIVED = 'project-archived';

/**
 * One TODO task per item, in item order, all with the one timestamp, in one transaction;
 * the items and the project are read inside it. Resolves to the number of tasks created,
 * or, creating nothing, to ROW_GONE when the project was deleted and to PROJECT_ARCHIVED
 * when it was archived since it was chosen.
 */
export async function applyTemplate(
  db: ReadingDatabase,
  apply: { templateId: string; projectId: string; now: string; newId: () => string },
): Promise<number | RowGone | typeof PROJECT_ARCHIVED> {
  return db.writeTransaction(async (tx) => {
    const [project] = await tx.getAll<{ status: string | null }>(`SELECT status FROM "Project" WHERE id = ?`, [apply.projectId]);
    if (!project) return ROW_GONE;
    if (project.status === 'ARCHIVED') return PROJECT_ARCHIVED;
    const items = await tx.getAll<TemplateItemRow>(TEMPLATE_ITEMS_SQL, [apply.templateId]);
    for (const item of items) {
      await tx.execute(
        `INSERT INTO "Task" (id, title, status, priority, estimateHours, projectId, createdAt, updatedAt) VALUES (?, ?, 'TODO', ?, ?, ?, ?, ?)`,
        [apply.newId(), item.title, item.priority || 'MEDIUM', item.estimateHours, apply.projectId, apply.now, apply.now],
      );
    }
    return items.length;
  });
}

export function useTemplates(): { templates: TemplateRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TemplateRow>(TEMPLATES_SQL);
  return { templates: data, isLoading };
}

export function useTemplateItems(templateId: string): { items: TemplateItemRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TemplateItemRow>(TEMPLATE_ITEMS_SQL, [templateId], { perRecord: true });
  return { items: data, isLoading };
}

export function useApplyProjects(): { projects: ApplyProjectOption[] } {
  return { projects: useLiveQuery<ApplyProjectOption>(APPLY_PROJECTS_SQL).data };
}
