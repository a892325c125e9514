// The workspace switcher's view of the backend's workspace list.

export type WorkspaceEntry = { userId: string; organizationName: string };

// Entries without a usable user id cannot be switched to; a repeated id would make two equal options.
export function usableWorkspaces(list: unknown): WorkspaceEntry[] {
  if (!Array.isArray(list)) return [];
  const seen = new Set<string>();
  const result: WorkspaceEntry[] = [];
  for (const entry of list) {
    if (entry === null || typeof entry !== 'object') continue;
    const { userId, organizationName } = entry as Record<string, unknown>;
    if (typeof userId !== 'string' || userId === '' || seen.has(userId)) continue;
    seen.add(userId);
    result.push({ userId, organizationName: typeof organizationName === 'string' ? organizationName : '' });
  }
  return result;
}

type SessionUserLike = { id?: unknown; organizationName?: unknown } | null | undefined;

export function currentIdentity(user: SessionUserLike): string {
  return typeof user?.id === 'string' ? user.id : '';
}

export function workspaceDisplayName(user: SessionUserLike, workspaces: readonly WorkspaceEntry[]): string {
  if (typeof user?.organizationName === 'string' && user.organizationName !== '') return user.organizationName;
  const identity = currentIdentity(user);
  const listed = workspaces.find((entry) => entry.userId === identity)?.organizationName;
  return listed ? listed : 'Пространство';
}

export function switchErrorText(error: unknown): string {
  return error instanceof Error ? error.message : 'Не удалось переключить';
}
