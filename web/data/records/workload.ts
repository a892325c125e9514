// Open tasks and active people for the workload tab.
import { useLiveQuery } from '../org-database';
import { WORKLOAD_TASKS_SQL, WORKLOAD_USERS_SQL } from './workload-sql';

export type WorkloadUserRow = { id: string; name: string | null; email: string | null };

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

export { WORKLOAD_TASKS_SQL, WORKLOAD_USERS_SQL };

export function useWorkloadUsers(): { users: WorkloadUserRow[] } {
  return { users: useLiveQuery<WorkloadUserRow>(WORKLOAD_USERS_SQL).data };
}

export function useWorkloadTasks(): { tasks: WorkloadTaskRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<WorkloadTaskRow>(WORKLOAD_TASKS_SQL);
  return { tasks: data, isLoading };
}
