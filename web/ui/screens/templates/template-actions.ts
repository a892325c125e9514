// The templates tab's writes, each through withToast with its own texts.
import { parseUserNumber } from '../../kit/numbers';
import { toastError, toastSuccess } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import type { TaskDatabase } from '../../../data/records/tasks';
import {
  PROJECT_ARCHIVED,
  applyTemplate,
  deleteTemplate,
  deleteTemplateItem,
  insertTemplate,
  insertTemplateItem,
  type ReadingDatabase,
} from '../../../data/records/templates';

export const PROJECT_GONE_MESSAGE = 'Проект удалён — задачи не созданы';
export const PROJECT_ARCHIVED_MESSAGE = 'Проект в архиве — задачи не созданы';

const nowIso = () => new Date().toISOString();
const newId = () => crypto.randomUUID();

export async function createTemplate(db: TaskDatabase, name: string): Promise<boolean> {
  const trimmed = name.trim();
  if (trimmed === '') return false;
  return (await withToast(() => insertTemplate(db, { id: newId(), name: trimmed, now: nowIso() }), { success: 'Шаблон создан' })) !== null;
}

export async function removeTemplate(db: TaskDatabase, id: string): Promise<void> {
  await withToast(() => deleteTemplate(db, id), { success: 'Шаблон удалён' });
}

export type ItemHours = { ok: true; value: number | null } | { ok: false; message: string };

/** The hours field of a new item: empty is no estimate; junk and negative hours are refused. */
export function readItemHours(text: string): ItemHours {
  // Signed, so that negative hours get their own message below.
  const parsed = parseUserNumber(text, 'hours', { signed: true });
  if (!parsed.ok) return { ok: false, message: `Часы: ${parsed.message.toLowerCase()}` };
  if (parsed.value !== null && parsed.value < 0) return { ok: false, message: 'Часы не могут быть отрицательными' };
  return { ok: true, value: parsed.value };
}

/** Resolves to whether the item was added; only a failure is reported. */
export async function addTemplateItem(
  db: TaskDatabase,
  item: { templateId: string; title: string; priority: string; hours: string },
): Promise<boolean> {
  const title = item.title.trim();
  if (title === '') return false;
  const hours = readItemHours(item.hours);
  if (!hours.ok) {
    toastError(hours.message);
    return false;
  }
  const done = await withToast(() =>
    insertTemplateItem(db, { id: newId(), templateId: item.templateId, title, priority: item.priority, estimateHours: hours.value }),
  );
  return done !== null;
}

export async function removeTemplateItem(db: TaskDatabase, id: string): Promise<void> {
  await withToast(() => deleteTemplateItem(db, id));
}

/** Resolves to whether the tasks were created. */
export async function applyTemplateToProject(db: ReadingDatabase, templateId: string, projectId: string): Promise<boolean> {
  const now = nowIso();
  const created = await withToast(() => applyTemplate(db, { templateId, projectId, now, newId }), { vanished: PROJECT_GONE_MESSAGE });
  if (created === null) return false;
  if (created === PROJECT_ARCHIVED) {
    toastError(PROJECT_ARCHIVED_MESSAGE);
    return false;
  }
  // The count is of the items read inside the transaction.
  toastSuccess(`Создано задач: ${created}`);
  return true;
}
