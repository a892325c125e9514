import { withToast } from '../../kit/with-toast';
import { parseIdList } from '../../../shared/id-list';
import { mergeClasses } from '../../kit/merge-classes';
import { getUser } from '../../../data/session/session-store';
import {
  deleteTask,
  insertChecklistItem,
  insertTask,
  insertTaskComment,
  setChecklistItemDone,
  setTaskStatus,
  toggleTaskAssignee,
  useActiveUsers,
  useChecklist,
  useSubtasks,
  useTaskCardRow,
  useTaskComments,
  useTaskDatabase,
} from '../../../data/records/tasks';
import { AssigneeChips } from './assignee-chips';
import { CardAddRow, CardHeading } from './card-add-row';
import { TaskRemindersBlock } from './task-reminders-block';
import { TaskTimeSection } from './task-time-section';

export type TaskDetailPanelProps = { taskId: string };

const nowIso = () => new Date().toISOString();
const written = async (write: () => Promise<unknown>) => (await withToast(write)) !== null;

export function TaskDetailPanel({ taskId }: TaskDetailPanelProps) {
  const db = useTaskDatabase();
  const { task } = useTaskCardRow(taskId);
  const { users } = useActiveUsers();
  const { subtasks } = useSubtasks(taskId);
  const { items } = useChecklist(taskId);
  const { comments } = useTaskComments(taskId);

  const addSubtask = (text: string) => {
    const title = text.trim();
    if (title === '') return Promise.resolve(false);
    return written(() => insertTask(db, { id: crypto.randomUUID(), title, parentId: taskId, now: nowIso() }));
  };
  const addChecklistItem = (text: string) => {
    const trimmed = text.trim();
    if (trimmed === '') return Promise.resolve(false);
    return written(() =>
      insertChecklistItem(db, { id: crypto.randomUUID(), taskId, text: trimmed, order: items.length, now: nowIso() }),
    );
  };
  const addComment = (text: string) => {
    const body = text.trim();
    if (body === '') return Promise.resolve(false);
    const user = getUser();
    const authorId = typeof user?.id === 'string' && user.id !== '' ? user.id : null;
    const authorName = user?.name || user?.email || '—';
    return written(() => insertTaskComment(db, { id: crypto.randomUUID(), taskId, body, authorId, authorName, now: nowIso() }));
  };

  return (
    <div data-slot="task-detail-panel" data-task-id={taskId} className="ml-4 grid gap-4 border-l-2 border-border py-3 pr-2 pl-4">
      <section>
        <CardHeading>Исполнители</CardHeading>
        <AssigneeChips
          users={users}
          selected={parseIdList(task?.assigneeIds)}
          onToggle={(userId) => void withToast(() => toggleTaskAssignee(db, taskId, userId, nowIso()))}
        />
      </section>
      <section data-slot="task-subtasks">
        <CardHeading>Подзадачи</CardHeading>
        <div className="grid gap-1">
          {subtasks.map((subtask) => {
            const done = subtask.status === 'DONE';
            return (
              <div key={subtask.id} data-slot="subtask" className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  aria-label="Подзадача выполнена"
                  checked={done}
                  onChange={() => void withToast(() => setTaskStatus(db, subtask.id, done ? 'TODO' : 'DONE', nowIso()))}
                />
                <span className={mergeClasses('flex-1', done && 'text-muted-foreground line-through')}>{subtask.title ?? ''}</span>
                <button
                  type="button"
                  aria-label="Удалить подзадачу"
                  className="text-muted-foreground hover:text-destructive"
                  onClick={() => void withToast(() => deleteTask(db, subtask.id))}
                >
                  ✕
                </button>
              </div>
            );
          })}
        </div>
        <div className="mt-1.5">
          <CardAddRow placeholder="Новая подзадача…" button="+" buttonLabel="Добавить подзадачу" onSubmit={addSubtask} />
        </div>
      </section>
      <section data-slot="task-checklist">
        <CardHeading>Чек-лист</CardHeading>
        <div className="grid gap-1">
          {items.map((item) => {
            const done = item.isDone === 1;
            return (
              <label key={item.id} data-slot="checklist-item" className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={done} onChange={() => void withToast(() => setChecklistItemDone(db, item.id, !done))} />
                <span className={mergeClasses(done && 'text-muted-foreground line-through')}>{item.text ?? ''}</span>
              </label>
            );
          })}
        </div>
        <div className="mt-1.5">
          <CardAddRow placeholder="Пункт чек-листа…" button="+" buttonLabel="Добавить пункт" onSubmit={addChecklistItem} />
        </div>
      </section>
      <TaskRemindersBlock taskId={taskId} />
      <TaskTimeSection taskId={taskId} />
      <section data-slot="task-comments">
        <CardHeading>Комментарии</CardHeading>
        <div className="divide-y divide-border text-sm">
          {comments.map((comment) => (
            <div key={comment.id} data-slot="task-comment" className="py-1">
              <span className="font-semibold">{comment.authorName ?? '—'}</span>: {comment.body ?? ''}
            </div>
          ))}
        </div>
        <div className="mt-1.5">
          <CardAddRow placeholder="Комментарий…" button="Отпр." onSubmit={addComment} />
        </div>
      </section>
    </div>
  );
}
