import { useRef, useState } from 'react';
import { Plus } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { useProjectTasks } from '../../../data/records/projects';
import { useTaskDatabase } from '../../../data/records/tasks';
import { addProjectTask } from './project-actions';

export type ProjectTasksPanelProps = { projectId: string };

export function ProjectTasksPanel({ projectId }: ProjectTasksPanelProps) {
  const db = useTaskDatabase();
  const { tasks, isLoading } = useProjectTasks(projectId);
  const [title, setTitle] = useState('');
  const busy = useRef(false);

  const handleAdd = async () => {
    if (busy.current || title.trim() === '') return;
    busy.current = true;
    if (await addProjectTask(db, projectId, title)) setTitle('');
    busy.current = false;
  };

  return (
    <div data-slot="project-tasks-panel" className="grid gap-2 py-2 pr-3 pl-10">
      {!isLoading && tasks.length === 0 ? (
        <div className="text-sm text-muted-foreground">В проекте пока нет задач.</div>
      ) : (
        <ul className="grid gap-1">
          {tasks.map((task) => {
            const done = task.status === 'DONE';
            return (
              <li key={task.id} data-slot="project-task" className="flex items-center gap-2 text-sm">
                <span className={mergeClasses('size-1.5 shrink-0 rounded-full', done ? 'bg-emerald-500' : 'bg-muted-foreground/50')} aria-hidden="true" />
                <span className={mergeClasses('truncate', done && 'text-muted-foreground line-through')}>{task.title ?? ''}</span>
              </li>
            );
          })}
        </ul>
      )}
      <div className="flex gap-2">
        <UiInput
          value={title}
          placeholder="Новая задача в проект…"
          aria-label="Новая задача в проект…"
          className="h-8"
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
              event.preventDefault();
              void handleAdd();
            }
          }}
        />
        <UiButton variant="secondary" size="sm" aria-label="Добавить задачу" disabled={title.trim() === ''} onClick={() => void handleAdd()}>
          <Plus />
        </UiButton>
      </div>
    </div>
  );
}
