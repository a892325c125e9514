// The projects screen's writes, each with its own texts; components call these.
import { toastError, toastSuccess } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { bulkDeleteProjects, insertProject, insertProjectTask, setProjectStatus } from '../../../data/records/projects';
import type { TaskDatabase } from '../../../data/records/tasks';
import { effectiveProjectStatus, projectStatusLabel } from '../../../shared/project-statuses';

const nowIso = () => new Date().toISOString();
const newId = () => crypto.randomUUID();

/** Nothing happens for the project's own status (NULL counting as ACTIVE); else one update with "→ label". */
export async function changeProjectStatus(db: TaskDatabase, project: { id: string; status: string | null }, status: string): Promise<void> {
  if (effectiveProjectStatus(project.status) === status) return;
  await withToast(() => setProjectStatus(db, project.id, status, nowIso()), { success: `→ ${projectStatusLabel(status)}` });
}

/** Resolves to whether the project was created; a failure keeps the typed name. */
export async function createProject(db: TaskDatabase, name: string): Promise<boolean> {
  const trimmed = name.trim();
  if (trimmed === '') return false;
  try {
    await insertProject(db, { id: newId(), name: trimmed, now: nowIso() });
    toastSuccess('Проект создан');
    return true;
  } catch (error) {
    console.error('[projects]', error);
    toastError('Не удалось создать проект');
    return false;
  }
}

export async function deleteProjects(db: TaskDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await withToast(() => bulkDeleteProjects(db, ids), { success: `Удалено проектов: ${ids.length}` });
}

/** Resolves to whether the task was added. */
export async function addProjectTask(db: TaskDatabase, projectId: string, title: string): Promise<boolean> {
  const trimmed = title.trim();
  if (trimmed === '') return false;
  const done = await withToast(() => insertProjectTask(db, { id: newId(), title: trimmed, projectId, now: nowIso() }), {
    success: 'Задача добавлена',
  });
  return done !== null;
}
