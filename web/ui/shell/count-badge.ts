// Texts of the small count bubbles: the sidebar's counts and the bell.

export function formatCount(count: number, cap: number): string | null {
  if (!Number.isFinite(count) || count <= 0) return null;
  return count > cap ? `${cap}+` : String(Math.floor(count));
}

export const sidebarCountText = (count: number): string | null => formatCount(count, 99);
export const bellCountText = (count: number): string | null => formatCount(count, 9);

export type SidebarCounts = { overdueTasks: number; newLeads: number };

export type SidebarBadge = { text: string; tone: 'danger' | 'quiet'; title: string };

export function sidebarBadge(tab: string, counts: SidebarCounts): SidebarBadge | null {
  if (tab === 'tasks') {
    const text = sidebarCountText(counts.overdueTasks);
    return text ? { text, tone: 'danger', title: 'Просроченные задачи' } : null;
  }
  if (tab === 'leads') {
    const text = sidebarCountText(counts.newLeads);
    return text ? { text, tone: 'quiet', title: 'Новые лиды' } : null;
  }
  return null;
}

// A live count row ({ n }) read defensively: anything unreadable counts as 0.
export function countFromRows(rows: readonly unknown[] | undefined): number {
  const first = rows?.[0] as { n?: unknown } | undefined;
  const value = Number(first?.n);
  return Number.isFinite(value) && value > 0 ? value : 0;
}
