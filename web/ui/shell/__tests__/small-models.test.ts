import { describe, expect, it } from 'vitest';
import { bellCountText, countFromRows, sidebarBadge, sidebarCountText } from '../count-badge';
import { navigationReducer, openTargetFor, type NavigationState } from '../navigation';
import { syncBadgeState } from '../sync-badge-model';
import { todayMidnightIso } from '../shell-queries';
import { currentIdentity, usableWorkspaces, workspaceDisplayName } from '../workspace-model';

describe('count texts', () => {
  it.each([[0, null, null], [-3, null, null], [1, '1', '1'], [9, '9', '9'], [10, '10', '9+'], [99, '99', '9+'], [100, '99+', '9+']])(
    '%s gives sidebar %s and bell %s',
    (count, sidebar, bell) => {
      expect(sidebarCountText(count)).toBe(sidebar);
      expect(bellCountText(count)).toBe(bell);
    },
  );

  it('badges only tasks and leads', () => {
    const counts = { overdueTasks: 100, newLeads: 2 };
    expect(sidebarBadge('tasks', counts)).toEqual({ text: '99+', tone: 'danger', title: 'Просроченные задачи' });
    expect(sidebarBadge('leads', counts)).toEqual({ text: '2', tone: 'quiet', title: 'Новые лиды' });
    expect(sidebarBadge('deals', counts)).toBeNull();
    expect(sidebarBadge('leads', { overdueTasks: 0, newLeads: 0 })).toBeNull();
  });

  it.each([[[{ n: 4 }], 4], [[], 0], [undefined, 0], [[{ n: 'x' }], 0], [[{}], 0]])('rows %j count %s', (rows, expected) => {
    expect(countFromRows(rows)).toBe(expected);
  });
});

describe('navigation', () => {
  const start: NavigationState = { tab: 'dashboard', request: null, counter: 0 };
  it('counts record requests so the same record opens twice', () => {
    const first = navigationReducer(start, { tab: 'deals', id: 'd1' });
    const second = navigationReducer(first, { tab: 'deals', id: 'd1' });
    expect(openTargetFor(first, 'deals')).toEqual({ id: 'd1', n: 1 });
    expect(openTargetFor(second, 'deals')).toEqual({ id: 'd1', n: 2 });
    expect(openTargetFor(second, 'leads')).toBeNull();
  });

  it('clears a pending request when navigating without an id', () => {
    const opened = navigationReducer(start, { tab: 'deals', id: 'd1' });
    const away = navigationReducer(opened, { tab: 'leads' });
    const back = navigationReducer(away, { tab: 'deals', id: '' });
    expect(openTargetFor(back, 'deals')).toBeNull();
    expect(back.counter).toBe(1);
  });

  it('sends an unknown tab to the dashboard', () => {
    expect(navigationReducer(start, { tab: 'reports', id: 'x' }).tab).toBe('dashboard');
  });
});

describe('syncBadgeState', () => {
  it.each([
    [{ connected: false, uploading: false, queued: 3 }, 'Оффлайн', 'Нет сети — изменения сохраняются локально', false],
    [{ connected: true, uploading: true, queued: 2 }, 'Выгрузка · 2', '2 правок ожидают выгрузки', true],
    [{ connected: true, uploading: true, queued: 0 }, 'Выгрузка…', 'Все изменения синхронизированы', true],
    [{ connected: true, uploading: false, queued: 0 }, 'Синхронизировано', 'Все изменения синхронизированы', false],
    [{ connected: false, uploading: true, queued: 0 }, 'Оффлайн', 'Нет сети — изменения сохраняются локально', true],
  ])('%o', (input, text, title, spinning) => {
    expect(syncBadgeState(input)).toMatchObject({ text, title, spinning });
  });
});

describe('workspaces', () => {
  it('drops entries without a text user id and repeats', () => {
    expect(
      usableWorkspaces([
        { userId: 'u1', organizationName: 'Альфа' },
        { userId: '', organizationName: 'Пусто' },
        { userId: 5, organizationName: 'Число' },
        { organizationName: 'Без id' },
        null,
        { userId: 'u1', organizationName: 'Дубль' },
        { userId: 'u2' },
      ]),
    ).toEqual([
      { userId: 'u1', organizationName: 'Альфа' },
      { userId: 'u2', organizationName: '' },
    ]);
    expect(usableWorkspaces({ workspaces: [] })).toEqual([]);
  });

  it.each([
    [{ id: 'u1', organizationName: 'Сессия' }, 'Сессия'],
    [{ id: 'u2', organizationName: '' }, 'Бета'],
    [{ id: 'u3' }, 'Пространство'],
    [null, 'Пространство'],
  ])('names %o as %s', (user, expected) => {
    const list = usableWorkspaces([{ userId: 'u1', organizationName: 'Альфа' }, { userId: 'u2', organizationName: 'Бета' }]);
    expect(workspaceDisplayName(user, list)).toBe(expected);
  });

  it('uses an empty identity without a user id', () => {
    expect(currentIdentity({ id: 7 } as never)).toBe('');
  });
});

describe('todayMidnightIso', () => {
  it('is the local midnight of the day', () => {
    const now = new Date(2026, 4, 10, 15, 30);
    expect(todayMidnightIso(now)).toBe(new Date(2026, 4, 10).toISOString());
    expect(todayMidnightIso(now)).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });
});
