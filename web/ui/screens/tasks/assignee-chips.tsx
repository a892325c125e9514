import { mergeClasses } from '../../kit/merge-classes';
import type { ActiveUserRow } from '../../../data/records/tasks';
import { userLabel } from './task-edit-form';

export type AssigneeChipsProps = {
  users: readonly ActiveUserRow[];
  selected: readonly string[];
  onToggle: (userId: string) => void;
};

export function AssigneeChips({ users, selected, onToggle }: AssigneeChipsProps) {
  if (users.length === 0) {
    return <div className="text-xs text-muted-foreground">Сотрудники появятся после синхронизации.</div>;
  }
  return (
    <div data-slot="assignee-chips" className="flex flex-wrap gap-1.5">
      {users.map((user) => {
        const active = selected.includes(user.id);
        return (
          <button
            key={user.id}
            type="button"
            aria-pressed={active}
            onClick={() => onToggle(user.id)}
            className={mergeClasses(
              'rounded-full border px-2.5 py-0.5 text-xs transition-colors',
              active ? 'border-primary bg-primary text-primary-foreground' : 'border-border hover:bg-accent',
            )}
          >
            {userLabel(user)}
          </button>
        );
      })}
    </div>
  );
}
