import type { LucideIcon } from 'lucide-react';
import { mergeClasses } from '../../kit/merge-classes';

export type DashboardStatCardProps = {
  icon: LucideIcon;
  label: string;
  value: string | number;
  sub?: string;
  onClick?: () => void;
};

export function DashboardStatCard({ icon: Icon, label, value, sub, onClick }: DashboardStatCardProps) {
  return (
    <button
      type="button"
      data-slot="dashboard-stat-card"
      disabled={!onClick}
      onClick={onClick}
      className={mergeClasses(
        '@container flex min-w-0 flex-col items-start gap-1 rounded-lg border bg-card p-4 text-left',
        onClick ? 'transition-colors hover:bg-accent/50' : 'cursor-default',
      )}
    >
      <span className="flex items-center gap-1.5 text-xs text-muted-foreground">
        <Icon className="size-3.5" aria-hidden="true" />
        {label}
      </span>
      <span data-slot="stat-value" className="max-w-full text-lg font-semibold break-words tabular-nums @[11rem]:text-2xl">
        {value}
      </span>
      {sub !== undefined && (
        <span data-slot="stat-sub" className="w-full truncate text-xs text-muted-foreground">
          {sub}
        </span>
      )}
    </button>
  );
}
