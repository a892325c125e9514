import { describe, expect, it } from 'vitest';
import {
  BOARD_COLUMNS_KEY,
  columnCountText,
  defaultBoardColumns,
  isOverLimit,
  loadBoardColumns,
  moveBoardColumn,
  normaliseBoardColumns,
  parseColumnLimit,
  saveBoardColumns,
  type BoardColumn,
} from '../board-columns';
import { brokenStorage, memoryStorage } from './memory-storage';

const load = (stored: unknown) =>
  loadBoardColumns(memoryStorage({ [BOARD_COLUMNS_KEY]: typeof stored === 'string' ? stored : JSON.stringify(stored) }));
const codes = (columns: BoardColumn[]) => columns.map((column) => column.code);

describe('loadBoardColumns', () => {
  it('gives the defaults in status order', () => {
    expect(loadBoardColumns(memoryStorage())).toEqual([
      { code: 'TODO', label: 'К выполнению', color: '#94a3b8', hidden: false, limit: null },
      { code: 'IN_PROGRESS', label: 'В работе', color: '#3b82f6', hidden: false, limit: null },
      { code: 'IN_REVIEW', label: 'На проверке', color: '#f59e0b', hidden: false, limit: null },
      { code: 'DONE', label: 'Готово', color: '#10b981', hidden: false, limit: null },
    ]);
  });

  it.each([
    ['an empty array', []],
    ['an object', { code: 'TODO' }],
    ['text that is not JSON', '{oops'],
    ['a JSON number', '42'],
    ['JSON null', 'null'],
  ])('repairs %s to the defaults', (_name, stored) => {
    expect(load(stored)).toEqual(defaultBoardColumns());
  });

  it('keeps stored order, drops duplicates and strangers, appends the missing statuses', () => {
    const columns = load([
      { code: 'DONE', label: 'Сделано' },
      { code: 'TODO', label: 'Первый' },
      { code: 'TODO', label: 'Второй' },
      { code: 'ARCHIVED', label: 'Архив' },
      null,
      'TODO',
      [{ code: 'IN_REVIEW' }],
    ]);
    expect(codes(columns)).toEqual(['DONE', 'TODO', 'IN_PROGRESS', 'IN_REVIEW']);
    expect(columns[1].label).toBe('Первый');
    expect(columns[2]).toEqual(defaultBoardColumns()[1]);
  });

  it.each<[string, Record<string, unknown>, Partial<BoardColumn>]>([
    ['a three-digit colour', { color: '#abc' }, { color: '#94a3b8' }],
    ['an upper-case colour', { color: '#ABCDEF' }, { color: '#ABCDEF' }],
    ['a colour name', { color: 'red' }, { color: '#94a3b8' }],
    ['a blank label', { label: '   ' }, { label: 'К выполнению' }],
    ['a label with blanks', { label: ' Очередь ' }, { label: ' Очередь ' }],
    ['a numeric label', { label: 5 }, { label: 'К выполнению' }],
    ['limit 2.7', { limit: 2.7 }, { limit: 2 }],
    ['limit 0.5', { limit: 0.5 }, { limit: null }],
    ['limit as text', { limit: '3' }, { limit: null }],
    ['hidden true', { hidden: true }, { hidden: true }],
    ['hidden as text', { hidden: 'true' }, { hidden: false }],
    ['hidden as 1', { hidden: 1 }, { hidden: false }],
  ])('repairs %s', (_name, fields, expected) => {
    const [todo] = load([{ code: 'TODO', ...fields }]);
    expect(todo).toMatchObject(expected);
  });

  it('gives no limit for a stored limit that JSON reads as infinity', () => {
    expect(load('[{"code":"TODO","limit":1e999}]')[0].limit).toBeNull();
  });

  it('takes a numeric code as its text', () => {
    expect(codes(load([{ code: 5 }]))).toEqual(codes(defaultBoardColumns()));
  });

  it('never fails when storage refuses access', () => {
    expect(loadBoardColumns(brokenStorage)).toEqual(defaultBoardColumns());
  });
});

describe('saving', () => {
  it('round-trips through storage, and a cleared label comes back standard', () => {
    const storage = memoryStorage();
    const edited = moveBoardColumn(defaultBoardColumns(), 3, -1).map((column) =>
      column.code === 'TODO' ? { ...column, label: '  ', limit: 4, hidden: true } : column,
    );
    const saved = normaliseBoardColumns(edited);
    saveBoardColumns(saved, storage);
    const loaded = loadBoardColumns(storage);
    expect(loaded).toEqual(saved);
    expect(codes(loaded)).toEqual(['TODO', 'IN_PROGRESS', 'DONE', 'IN_REVIEW']);
    expect(loaded[0]).toMatchObject({ label: 'К выполнению', limit: 4, hidden: true });
  });

  it('ignores a failing storage', () => {
    expect(() => saveBoardColumns(defaultBoardColumns(), brokenStorage)).not.toThrow();
  });
});

describe('column helpers', () => {
  it.each([
    ['', null],
    ['0', null],
    ['-3', null],
    ['1', 1],
    ['2.9', 2],
    ['12', 12],
    ['abc', null],
    // Read as every typed number is.
    ['1 200', 1200],
    ['2,9', 2],
    ['1e3', null],
  ])('limit field %j gives %j', (text, limit) => {
    expect(parseColumnLimit(text)).toBe(limit);
  });

  it('moves a column only inside the list', () => {
    const columns = defaultBoardColumns();
    expect(codes(moveBoardColumn(columns, 0, -1))).toEqual(codes(columns));
    expect(codes(moveBoardColumn(columns, 0, 1))).toEqual(['IN_PROGRESS', 'TODO', 'IN_REVIEW', 'DONE']);
    expect(codes(moveBoardColumn(columns, 3, 1))).toEqual(codes(columns));
  });

  it.each([
    [null, 9, false, '9'],
    [3, 3, false, '3/3'],
    [3, 4, true, '4/3'],
  ])('limit %j with %i tasks: over %j, count %j', (limit, count, over, text) => {
    const column = { ...defaultBoardColumns()[0], limit };
    expect(isOverLimit(column, count)).toBe(over);
    expect(columnCountText(column, count)).toBe(text);
  });
});
