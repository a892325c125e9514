// Project statuses: the order is the order of the board columns and of every status select.

export type ProjectStatusCode = 'ACTIVE' | 'ON_HOLD' | 'COMPLETED' | 'ARCHIVED';

export type ProjectStatus = {
  code: ProjectStatusCode;
  label: string;
  /** Colour of the status dot. */
  color: string;
  /** Text class of the label, light and dark theme. */
  textClass: string;
};

export const PROJECT_STATUSES: readonly ProjectStatus[] = [
  { code: 'ACTIVE', label: 'Активен', color: '#10b981', textClass: 'text-emerald-600 dark:text-emerald-400' },
  { code: 'ON_HOLD', label: 'Пауза', color: '#f59e0b', textClass: 'text-amber-600 dark:text-amber-400' },
  { code: 'COMPLETED', label: 'Завершён', color: '#0ea5e9', textClass: 'text-sky-600 dark:text-sky-400' },
  { code: 'ARCHIVED', label: 'Архив', color: '#94a3b8', textClass: 'text-muted-foreground' },
];

/** The status a project counts with: NULL (or empty) is ACTIVE; other codes stay as stored. */
export function effectiveProjectStatus(status: string | null | undefined): string {
  return status === null || status === undefined || status === '' ? 'ACTIVE' : status;
}

/** The table entry of a status; NULL and codes outside the table show as ACTIVE. */
export function projectStatusEntry(status: string | null | undefined): ProjectStatus {
  const code = effectiveProjectStatus(status);
  return PROJECT_STATUSES.find((entry) => entry.code === code) ?? PROJECT_STATUSES[0];
}

/** The label of a code, or the code itself when the table has no such status. */
export function projectStatusLabel(code: string): string {
  return PROJECT_STATUSES.find((entry) => entry.code === code)?.label ?? code;
}
