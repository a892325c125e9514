// Open tasks and active people for the workload tab.
import { useLiveQuery } from './org-database';

export type WorkloadUserRow = { id: string; name: string | null; email: string | null };

export const WORKLOAD_USERS_SQL = `SELECT id, name, email FROM "User" WHERE isActive IS NULL OR isActive = 1`;

export type WorkloadTaskRow = {
  id: string;
  title: string | null;
  status: string | null;
  priority: string | null;
  dueDate: string | null;
  estimateHours: number | null;
  assigneeIds: string | null;
  hasSubtasks: number;
  projectName: string | null;
};

// Open means not DONE; a task without a status is open too. Subtask counts come from one grouped pass.
export const WORKLOAD_TASKS_SQL = `SELECT t.id, t.title, t.status, t.priority, t.dueDate, t.estimateHours, t.assigneeIds,
  COALESCE(s.n, 0) AS hasSubtasks, p.name AS projectName
FROM "Task" t
LEFT JOIN (SELECT parentId, COUNT(*) AS n FROM "Task" WHERE parentId IS NOT NULL GROUP BY parentId) s ON s.parentId = t.id
LEFT JOIN "Project" p ON p.id = t.projectId
WHERE t.status IS NULL OR t.status != 'DONE'
ORDER BY t.dueDate ASC, t.createdAt ASC`;

export function useWorkloadUsers(): { users: WorkloadUserRow[] } {
  return { users: useLiveQuery<WorkloadUserRow>(WORKLOAD_USERS_SQL).data };
}

export function useWorkloadTasks(): { tasks: WorkloadTaskRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<WorkloadTaskRow>(WORKLOAD_TASKS_SQL);
  return { tasks: data, isLoading };
}
