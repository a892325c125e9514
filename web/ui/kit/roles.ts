import { labelOf } from './label-lookup';

// Role checks always take the role of the signed-in user from the session.

export const ROLE_LABELS: Readonly<Record<string, string>> = {
  OWNER: 'Владелец',
  ADMIN: 'Администратор',
  MANAGER: 'Менеджер',
  EXECUTOR: 'Исполнитель',
  PROJECT_MEMBER: 'Участник проекта',
};

export const PROFILE_ROLE_LABELS: Readonly<Record<string, string>> = {
  OWNER: 'Владелец',
  ADMIN: 'Администратор',
  MANAGER: 'Менеджер',
  MEMBER: 'Сотрудник',
  PROJECT_MEMBER: 'Участник проекта',
};

export function isAdminRole(role: string | null | undefined): boolean {
  return role === 'OWNER' || role === 'ADMIN';
}

export function canManageRole(role: string | null | undefined): boolean {
  return isAdminRole(role) || role === 'MANAGER';
}

/** Label of the members table and the greeting; an unknown code shows as itself, none as "—". */
export function roleLabel(role: string | null | undefined): string {
  return labelOf(ROLE_LABELS, role);
}

/** Label of the profile block of the settings. */
export function profileRoleLabel(role: string | null | undefined): string {
  return labelOf(PROFILE_ROLE_LABELS, role);
}
