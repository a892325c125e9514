import { useCallback, useMemo, useState } from 'react';
import { Gauge } from 'lucide-react';
import { EmptyState } from '../../kit/empty-state';
import { UiSkeleton } from '../../kit/skeleton';
import { useWorkloadTasks, useWorkloadUsers } from '../../../data/records/workload';
import { WorkloadCard } from './workload-card';
import { WEEKLY_CAPACITY_HOURS, workloadBuckets } from './workload-model';

export type WorkloadScreenProps = { onNavigate?: (tab: string, id?: string | null) => void };

export function WorkloadScreen({ onNavigate }: WorkloadScreenProps) {
  const { users } = useWorkloadUsers();
  const { tasks, isLoading } = useWorkloadTasks();
  const [unfolded, setUnfolded] = useState<ReadonlySet<string>>(() => new Set());
  const buckets = useMemo(() => workloadBuckets(users, tasks), [users, tasks]);
  const handleToggle = useCallback(
    (key: string) =>
      setUnfolded((current) => {
        const next = new Set(current);
        if (next.has(key)) next.delete(key);
        else next.add(key);
        return next;
      }),
    [],
  );
  const handleOpen = useCallback((id: string) => onNavigate?.('tasks', id), [onNavigate]);

  return (
    <section data-screen="workload" aria-label="Загрузка" className="mx-auto grid w-full max-w-3xl gap-3">
      {isLoading ? (
        <div className="grid gap-2">
          <UiSkeleton className="h-16" />
          <UiSkeleton className="h-16" />
          <UiSkeleton className="h-16" />
        </div>
      ) : buckets.length === 0 ? (
        <EmptyState icon={Gauge} title="Открытых задач нет" hint="Загрузка считается по невыполненным задачам с оценкой в часах." />
      ) : (
        <>
          <p className="text-sm text-muted-foreground">
            Ёмкость — {WEEKLY_CAPACITY_HOURS} ч в неделю на человека. Часы берутся из оценок задач; эпики не задваивают часы подзадач.
          </p>
          {buckets.map((bucket) => (
            <WorkloadCard key={bucket.key} bucket={bucket} open={unfolded.has(bucket.key)} onToggle={handleToggle} onOpenTask={handleOpen} />
          ))}
        </>
      )}
    </section>
  );
}
