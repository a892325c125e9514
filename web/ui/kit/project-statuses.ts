// Project statuses: the order of the board columns and of every status select.

export type ProjectStatus = { code: string; label: string; color: string; textClass: string };

export const PROJECT_STATUSES: readonly ProjectStatus[] = [
  { code: 'ACTIVE', label: 'Активен', color: '#10b981', textClass: 'text-emerald-600 dark:text-emerald-400' },
  { code: 'ON_HOLD', label: 'Пауза', color: '#f59e0b', textClass: 'text-amber-600 dark:text-amber-400' },
  { code: 'COMPLETED', label: 'Завершён', color: '#0ea5e9', textClass: 'text-sky-600 dark:text-sky-400' },
  { code: 'ARCHIVED', label: 'Архив', color: '#94a3b8', textClass: 'text-muted-foreground' },
];

/** NULL counts as ACTIVE; a code outside the table is shown as itself. */
export function projectStatusLabel(status: string | null | undefined): string {
  const code = status ?? 'ACTIVE';
  return PROJECT_STATUSES.find((entry) => entry.code === code)?.label ?? code;
}
