import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../../../kit/__tests__/time-zone';
import { buildCsvRecords } from '../../../csv/csv-mapping';
import { parseCsv } from '../../../csv/parse-csv';
import { autoMapCsvColumns } from '../../../csv/csv-mapping';
import { buildCsvText } from '../../../csv/export-csv';
import { TASK_EXPORT_COLUMNS, TASK_IMPORT_FIELDS, mapImportedTasks, taskExportRows } from '../task-csv';
import { dueDateToStore, taskFormFromRow, taskFormValues, toggleAssigneeInList, userLabel } from '../task-edit-form';
import {
  clearStopwatchStart,
  readStopwatchStart,
  stopwatchElapsedSeconds,
  stopwatchEntry,
  stopwatchKey,
  writeStopwatchStart,
} from '../task-stopwatch';
import { memoryStorage } from './memory-storage';

const storedTask = {
  title: ' Отчёт ',
  description: null,
  status: null,
  priority: 'HIGH',
  dueDate: null as string | null,
  projectId: null,
  estimateHours: null,
  assigneeIds: '{b,"a"}',
};

describe.each([
  ['Europe/Moscow', '2026-05-09T21:00:00.000Z'],
  ['America/Bogota', '2026-05-10T05:00:00.000Z'],
])('edit dialog dates in %s', (zone, midnight10May) => {
  useTimeZone(zone);

  it('stores local midnight of the chosen date and shows it back', () => {
    const form = { ...taskFormFromRow(storedTask), deadline: '2026-05-10' };
    const result = taskFormValues(form, null);
    expect(result.ok && result.values.dueDate).toBe(midnight10May);
    expect(taskFormFromRow({ ...storedTask, dueDate: midnight10May }).deadline).toBe('2026-05-10');
  });

  it.each([
    ['a noon instant from the shift menu', '2026-05-10T12:00:00.000'],
    ['a date alone', '2026-05-10'],
    ['an instant with an offset', '2026-05-10T10:00:00+03:00'],
  ])('writes %s back unchanged while the field shows its date', (_name, stored) => {
    const form = taskFormFromRow({ ...storedTask, dueDate: stored });
    const result = taskFormValues(form, stored);
    expect(result.ok && result.values.dueDate).toBe(stored);
  });

  it('a changed date replaces a stored one, a cleared field stores NULL', () => {
    expect(dueDateToStore('2026-05-10', '2026-06-01T12:00:00.000Z')).toBe(midnight10May);
    expect(dueDateToStore('', midnight10May)).toBeNull();
  });

  it('a stored deadline that does not parse shows empty and is not rewritten by an empty field', () => {
    const form = taskFormFromRow({ ...storedTask, dueDate: 'someday' });
    expect(form.deadline).toBe('');
    expect(taskFormValues(form, 'someday')).toMatchObject({ ok: true, values: { dueDate: null } });
  });
});

describe('edit form values', () => {
  it('fills defaults for NULL codes and parses assignees', () => {
    expect(taskFormFromRow(storedTask)).toMatchObject({ status: 'TODO', priority: 'HIGH', assignees: ['b', 'a'], project: '__none__' });
  });

  it('trims, stores NULL for blanks, sorts assignees without duplicates', () => {
    const form = { ...taskFormFromRow(storedTask), description: '  ', estimate: '2,5', assignees: ['b', 'a', 'b'] };
    expect(taskFormValues(form, null)).toEqual({
      ok: true,
      values: {
        title: 'Отчёт',
        description: null,
        status: 'TODO',
        priority: 'HIGH',
        dueDate: null,
        projectId: null,
        estimateHours: 2.5,
        assigneeIds: '["a","b"]',
      },
    });
  });

  it.each([
    [{ title: '   ' }, 'Введите название'],
    [{ estimate: '-2' }, 'Оценка не может быть отрицательной'],
    [{ estimate: 'abc' }, 'Введите число'],
  ])('refuses %j', (change, message) => {
    expect(taskFormValues({ ...taskFormFromRow(storedTask), ...change }, null)).toEqual({ ok: false, message });
  });

  it('toggles chips and labels users', () => {
    expect(toggleAssigneeInList(['a', 'b'], 'a')).toEqual(['b']);
    expect(toggleAssigneeInList(['b'], 'a')).toEqual(['b', 'a']);
    expect(userLabel({ name: null, email: 'x@y.z' })).toBe('x@y.z');
    expect(userLabel({ name: ' ', email: null })).toBe('Без имени');
    expect(userLabel({ name: 'Анна', email: 'a@b.c' })).toBe('Анна');
  });
});

describe('stopwatch', () => {
  const start = '2026-05-10T08:00:00.000Z';

  it('keeps its start per task under the device key', () => {
    const storage = memoryStorage();
    expect(writeStopwatchStart('t1', start, storage)).toBe(true);
    expect(storage.values.get('norvane.timer.task.t1')).toBe(start);
    expect(readStopwatchStart('t1', storage)).toBe(start);
    expect(readStopwatchStart('t2', storage)).toBeNull();
    clearStopwatchStart('t1', storage);
    expect(readStopwatchStart('t1', storage)).toBeNull();
  });

  it.each(['', 'yesterday', '{}', 'NaN'])('a stored start %j counts as not running', (text) => {
    expect(readStopwatchStart('t1', memoryStorage({ [stopwatchKey('t1')]: text }))).toBeNull();
  });

  it.each([
    ['a second before the start', '2026-05-10T07:59:59.000Z', 0, null],
    ['0.4 s later', '2026-05-10T08:00:00.400Z', 0, null],
    ['0.6 s later', '2026-05-10T08:00:00.600Z', 0, 1],
    ['over night', '2026-05-11T09:30:00.000Z', 91800, 91800],
  ])('%s: elapsed %i, entry %j', (_name, end, elapsed, duration) => {
    expect(stopwatchElapsedSeconds(start, new Date(end))).toBe(elapsed);
    const entry = stopwatchEntry(start, new Date(end));
    expect(entry?.durationSeconds ?? null).toBe(duration);
    if (entry) expect(entry).toEqual({ startedAt: start, endedAt: end, durationSeconds: duration });
  });

  it('a start that does not parse writes nothing', () => {
    expect(stopwatchEntry('soon', new Date())).toBeNull();
    expect(stopwatchElapsedSeconds(null, new Date())).toBe(0);
  });
});

describe('CSV', () => {
  const records = (text: string) => {
    const [header, ...rows] = parseCsv(text);
    return buildCsvRecords(rows, TASK_IMPORT_FIELDS, autoMapCsvColumns(header, TASK_IMPORT_FIELDS));
  };

  it('reads a semicolon file with a byte-order mark', () => {
    const rows = mapImportedTasks(
      records(
        '\ufeffНазвание;Статус;Приоритет;Дедлайн;Описание\n' +
          'Первая;done;urgent;2026-05-10;  описание \n' +
          '   ;TODO;LOW;;\n' +
          'Вторая;Готово;Срочно;10.05.2026;\n' +
          'Третья; in_review ;;31.02.2026;\n' +
          'Четвёртая;;;2026-05-10T10:00:00Z;\n' +
          'Пятая;;;May 10;\n',
      ),
    );
    expect(rows).toEqual([
      { title: 'Первая', status: 'DONE', priority: 'URGENT', dueDate: '2026-05-10T00:00:00.000Z', description: 'описание' },
      { title: 'Вторая', status: 'TODO', priority: 'MEDIUM', dueDate: '2026-05-10T00:00:00.000Z', description: null },
      { title: 'Третья', status: 'IN_REVIEW', priority: 'MEDIUM', dueDate: null, description: null },
      { title: 'Четвёртая', status: 'TODO', priority: 'MEDIUM', dueDate: '2026-05-10T10:00:00.000Z', description: null },
      { title: 'Пятая', status: 'TODO', priority: 'MEDIUM', dueDate: null, description: null },
    ]);
  });

  describe('in Europe/Moscow', () => {
    useTimeZone('Europe/Moscow');

    it('exports local dates and reads its own file back', () => {
      const tasks = [
        { title: 'А; "кавычки"', status: 'IN_PROGRESS', priority: 'LOW', dueDate: '2026-05-09T21:00:00.000Z' },
        { title: 'Б', status: null, priority: null, dueDate: 'bad' },
      ];
      const exported = taskExportRows(tasks);
      expect(exported).toEqual([
        { title: 'А; "кавычки"', status: 'IN_PROGRESS', priority: 'LOW', dueDate: '2026-05-10' },
        { title: 'Б', status: '', priority: '', dueDate: '' },
      ]);
      const back = mapImportedTasks(records(buildCsvText(TASK_EXPORT_COLUMNS, exported)));
      expect(back.map(({ title, status, priority, dueDate }) => [title, status, priority, dueDate])).toEqual([
        ['А; "кавычки"', 'IN_PROGRESS', 'LOW', '2026-05-10T00:00:00.000Z'],
        ['Б', 'TODO', 'MEDIUM', null],
      ]);
    });
  });
});
