import { describe, expect, it } from 'vitest';
import { droppedId } from '../board-drag';
import { readListLayout, writeListLayout, type DeviceStorage } from '../device-storage';
import { allVisibleSelected, presentSelection, toggleSelectAllVisible, toggleSelected } from '../selection';

const set = (...ids: string[]) => new Set(ids);

describe('selection', () => {
  it.each([
    ['nothing visible', set('a'), [], false, ['a'].slice(0, 0)],
    ['some visible selected', set('a'), ['a', 'b'], false, ['a', 'b']],
    ['all visible selected, plus a hidden one', set('a', 'b', 'hidden'), ['a', 'b'], true, []],
    ['a hidden one only', set('hidden'), ['a'], false, ['a']],
  ])('%s', (_name, selection, visible, all, afterToggle) => {
    expect(allVisibleSelected(selection, visible)).toBe(all);
    expect([...toggleSelectAllVisible(selection, visible)]).toEqual(afterToggle);
  });

  it.each<[string, string[], string[], string[]]>([
    ['all present', ['a', 'b'], ['a', 'b', 'c'], ['a', 'b']],
    ['one deleted', ['a', 'b'], ['b', 'c'], ['b']],
    ['all deleted', ['a'], ['c'], []],
    ['a hidden row is still present', ['hidden'], ['hidden', 'a'], ['hidden']],
  ])('present rows only: %s', (_name, selected, present, expected) => {
    const selection = set(...selected);
    const result = presentSelection(selection, present);
    expect([...result]).toEqual(expected);
    if (expected.length === selected.length) expect(result).toBe(selection);
  });

  it('toggles one id without touching the original', () => {
    const original = set('a');
    expect([...toggleSelected(original, 'b')]).toEqual(['a', 'b']);
    expect([...toggleSelected(original, 'a')]).toEqual([]);
    expect([...original]).toEqual(['a']);
  });
});

describe('board drag data', () => {
  it.each([
    ['t1', null, 't1'],
    ['', 't2', 't2'],
    [null, 't2', 't2'],
    ['  ', null, null],
  ])('data %j, remembered %j gives %j', (data, remembered, id) => {
    expect(droppedId(data, remembered)).toBe(id);
  });
});

describe('list layout', () => {
  const storage = (value: string | null): DeviceStorage & { written: string[] } => {
    const written: string[] = [];
    return { written, getItem: () => value, setItem: (_key, text) => void written.push(text), removeItem: () => undefined };
  };

  it.each([
    ['board', 'board'],
    ['list', 'list'],
    ['Board', 'list'],
    [null, 'list'],
  ])('stored %j is the %s', (stored, layout) => {
    expect(readListLayout('norvane.tasks.layout', storage(stored))).toBe(layout);
  });

  it('writes every switch', () => {
    const target = storage(null);
    writeListLayout('k', 'board', target);
    writeListLayout('k', 'list', target);
    expect(target.written).toEqual(['board', 'list']);
  });
});
