import { describe, expect, it } from 'vitest';
import { canManageRole, isAdminRole, profileRoleLabel, roleLabel } from '../roles';

describe('role checks', () => {
  it.each([
    ['OWNER', true, true],
    ['ADMIN', true, true],
    ['MANAGER', false, true],
    ['EXECUTOR', false, false],
    ['MEMBER', false, false],
    ['PROJECT_MEMBER', false, false],
    ['owner', false, false],
    ['', false, false],
    [null, false, false],
    [undefined, false, false],
  ])('%j: admin %s, manager %s', (role, admin, manager) => {
    expect(isAdminRole(role)).toBe(admin);
    expect(canManageRole(role)).toBe(manager);
  });
});

describe('role labels', () => {
  it.each([
    ['OWNER', 'Владелец', 'Владелец'],
    ['ADMIN', 'Администратор', 'Администратор'],
    ['MANAGER', 'Менеджер', 'Менеджер'],
    ['EXECUTOR', 'Исполнитель', 'EXECUTOR'],
    ['MEMBER', 'MEMBER', 'Сотрудник'],
    ['PROJECT_MEMBER', 'Участник проекта', 'Участник проекта'],
    ['GUEST', 'GUEST', 'GUEST'],
    ['constructor', 'constructor', 'constructor'],
    [null, '—', '—'],
    [undefined, '—', '—'],
  ])('%j: %j in the team table, %j in the profile', (role, team, profile) => {
    expect(roleLabel(role)).toBe(team);
    expect(profileRoleLabel(role)).toBe(profile);
  });
});
