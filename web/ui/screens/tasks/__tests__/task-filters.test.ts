import { describe, expect, it } from 'vitest';
import { todayLocalMidnightIso } from '../../../kit/dates';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { defaultBoardColumns } from '../board-columns';
import {
  INITIAL_TASK_FILTERS,
  currentUserId,
  filterTasks,
  groupTasksByColumn,
  isTaskOverdue,
  statusLabel,
  type TaskFilters,
} from '../task-filters';

type Row = {
  id: string;
  title: string | null;
  status: string | null;
  projectId: string | null;
  dueDate: string | null;
  assigneeIds: string | null;
};

const row = (id: string, fields: Partial<Row> = {}): Row => ({
  id,
  title: id,
  status: 'TODO',
  projectId: null,
  dueDate: null,
  assigneeIds: null,
  ...fields,
});

const ids = (rows: Row[]) => rows.map((task) => task.id);
const filter = (rows: Row[], filters: Partial<TaskFilters>, user: string | null = 'u1', today = '2026-05-10T00:00:00.000Z') =>
  ids(filterTasks(rows, { ...INITIAL_TASK_FILTERS, ...filters }, user, today));

describe('filterTasks', () => {
  const tasks = [
    row('a', { title: 'Позвонить Клиенту', status: 'TODO', projectId: 'p1', assigneeIds: '["u1","u2"]' }),
    row('b', { title: 'Отчёт', status: 'DONE', assigneeIds: '{u10,"u2"}' }),
    row('c', { title: null, status: null, projectId: 'p2', assigneeIds: 'u1' }),
    row('d', { title: 'клиент два', status: 'IN_REVIEW', assigneeIds: 'not json [' }),
  ];

  it.each<[string, Partial<TaskFilters>, string[]]>([
    ['no filter', {}, ['a', 'b', 'c', 'd']],
    ['status', { status: 'DONE' }, ['b']],
    ['project none', { project: 'NONE' }, ['b', 'd']],
    ['one project', { project: 'p2' }, ['c']],
    ['search ignores case and blanks, Cyrillic too', { search: '  КЛИЕНТ ' }, ['a', 'd']],
    ['search over a NULL title', { search: 'x' }, []],
    ['mine is membership, not a substring (u1 is no member of {u10,…})', { mine: true }, ['a', 'c']],
    ['filters combine', { mine: true, project: 'p1', search: 'позв' }, ['a']],
  ])('%s', (_name, filters, expected) => {
    expect(filter(tasks, filters)).toEqual(expected);
  });

  it('"Мои" without a signed-in user shows every task', () => {
    expect(filter(tasks, { mine: true }, null)).toEqual(['a', 'b', 'c', 'd']);
  });
});

const ZONES = [
  { zone: 'Europe/Moscow', todayMidnight: '2026-05-09T21:00:00.000Z', lateEvening: '2026-05-10T20:59:00.000Z' },
  { zone: 'America/Bogota', todayMidnight: '2026-05-10T05:00:00.000Z', lateEvening: '2026-05-11T04:59:00.000Z' },
];

describe.each(ZONES)('overdue in $zone', ({ zone, todayMidnight, lateEvening }) => {
  useTimeZone(zone);

  it('today is bounded by local midnight', () => {
    for (const clock of [todayMidnight, lateEvening]) {
      const today = todayLocalMidnightIso(new Date(clock));
      expect(today).toBe(todayMidnight);
      const oneMsEarlier = new Date(new Date(todayMidnight).getTime() - 1).toISOString();
      expect(isTaskOverdue({ status: 'TODO', dueDate: todayMidnight }, today)).toBe(false);
      expect(isTaskOverdue({ status: 'TODO', dueDate: oneMsEarlier }, today)).toBe(true);
    }
  });

  it.each([
    ['done yesterday', 'DONE', '2026-05-01T00:00:00.000Z', false],
    ['no deadline', 'TODO', null, false],
    ['a deadline that does not parse', 'TODO', 'soon', false],
    ['a NULL status, due long ago', null, '2026-05-01T00:00:00.000Z', true],
  ])('%s', (_name, status, dueDate, overdue) => {
    expect(isTaskOverdue({ status, dueDate }, todayLocalMidnightIso(new Date(lateEvening)))).toBe(overdue);
  });
});

describe('labels and columns', () => {
  const columns = defaultBoardColumns().map((column) => (column.code === 'DONE' ? { ...column, label: 'Сделано', hidden: true } : column));

  it.each([
    ['DONE', 'Сделано'],
    ['TODO', 'К выполнению'],
    ['ARCHIVED', 'ARCHIVED'],
    [null, '—'],
    ['constructor', 'constructor'],
  ])('status %j is labelled %j', (code, label) => {
    expect(statusLabel(code, columns)).toBe(label);
  });

  it('groups by visible column only, keeping order', () => {
    const groups = groupTasksByColumn(
      [row('a', { status: 'DONE' }), row('b', { status: 'TODO' }), row('c', { status: null }), row('d', { status: 'TODO' })],
      columns,
    );
    expect([...groups.keys()]).toEqual(['TODO', 'IN_PROGRESS', 'IN_REVIEW']);
    expect(ids(groups.get('TODO') ?? [])).toEqual(['b', 'd']);
  });

  it.each([
    [null, null],
    [{}, null],
    [{ id: '' }, null],
    [{ id: 7 }, null],
    [{ id: 'u1' }, 'u1'],
  ])('user %j has id %j', (user, id) => {
    expect(currentUserId(user)).toBe(id);
  });
});
