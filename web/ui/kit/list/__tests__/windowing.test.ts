import { describe, expect, it } from 'vitest';
import { drawWindow, estimatedHeight, fixedRowParts, windowParts, type WindowPart } from '../windowing';

// Ten items of 100 px, 10 px apart: item i spans i*110 .. i*110+100.
const TEN = Array.from({ length: 10 }, () => 100);

/** The list's height as drawn: every part, with one gap between neighbours. */
function drawnHeight(parts: WindowPart[], heights: readonly number[], gap: number): number {
  let total = 0;
  let children = 0;
  for (const part of parts) {
    if (part.kind === 'gap') {
      total += part.height;
      children += 1;
    } else {
      for (let index = part.start; index < part.end; index += 1) total += heights[index];
      children += part.end - part.start;
    }
  }
  return total + Math.max(0, children - 1) * gap;
}

describe('windowParts', () => {
  it.each<[string, number, number, number[], WindowPart[]]>([
    ['all in view', -50, 5_000, [], [{ kind: 'items', start: 0, end: 10 }]],
    ['the top only', 0, 250, [], [{ kind: 'items', start: 0, end: 3 }, { kind: 'gap', start: 3, end: 10, height: 760 }]],
    [
      'the middle',
      400,
      600,
      [],
      [
        { kind: 'gap', start: 0, end: 3, height: 320 },
        { kind: 'items', start: 3, end: 6 },
        { kind: 'gap', start: 6, end: 10, height: 430 },
      ],
    ],
    [
      'a pinned item far from the view',
      0,
      100,
      [8],
      [
        { kind: 'items', start: 0, end: 1 },
        { kind: 'gap', start: 1, end: 8, height: 760 },
        { kind: 'items', start: 8, end: 9 },
        { kind: 'gap', start: 9, end: 10, height: 100 },
      ],
    ],
    ['a pinned item inside the view and pins out of range', 0, 100, [0, -1, 42], [{ kind: 'items', start: 0, end: 1 }, { kind: 'gap', start: 1, end: 10, height: 980 }]],
    ['a view below the list', 5_000, 6_000, [], [{ kind: 'gap', start: 0, end: 10, height: 1090 }]],
  ])('%s', (_name, from, to, pinned, expected) => {
    const parts = windowParts(TEN, 10, from, to, pinned);
    expect(parts).toEqual(expected);
    // Spacers stand in for exactly the items they replace: the scroll height never changes.
    expect(drawnHeight(parts, TEN, 10)).toBe(1090);
  });

  it('keeps the height with uneven items', () => {
    const heights = [40, 200, 75, 120, 90, 300, 60];
    for (const [from, to] of [[0, 10], [150, 400], [600, 650], [800, 2_000]]) {
      expect(drawnHeight(windowParts(heights, 8, from, to, [6]), heights, 8)).toBe(885 + 6 * 8);
    }
  });

  it('has no parts for an empty list', () => {
    expect(windowParts([], 8, 0, 1_000, [0])).toEqual([]);
  });
});

describe('estimatedHeight', () => {
  it('is the mean of the measured heights, else the fallback', () => {
    expect(estimatedHeight(new Map(), 120)).toBe(120);
    expect(estimatedHeight(new Map([['a', 100], ['b', 140]]), 120)).toBe(120);
    expect(estimatedHeight(new Map([['a', 90]]), 120)).toBe(90);
  });
});

describe('fixedRowParts', () => {
  it.each<[string, number, number, number, number[], WindowPart[]]>([
    ['rows in view between two spacers', 100, 100, 199, [], [
      { kind: 'gap', start: 0, end: 10, height: 100 },
      { kind: 'items', start: 10, end: 20 },
      { kind: 'gap', start: 20, end: 100, height: 800 },
    ]],
    ['a view before the list starts draws from the top', 5, -50, 25, [], [
      { kind: 'items', start: 0, end: 3 },
      { kind: 'gap', start: 3, end: 5, height: 20 },
    ]],
    ['a pinned row far below is drawn alone, in order', 100, 0, 19, [90, 1, -1, 100], [
      { kind: 'items', start: 0, end: 2 },
      { kind: 'gap', start: 2, end: 90, height: 880 },
      { kind: 'items', start: 90, end: 91 },
      { kind: 'gap', start: 91, end: 100, height: 90 },
    ]],
    ['an empty list has no parts', 0, 0, 100, [0], []],
  ])('%s', (_, count, from, to, pinned, expected) => {
    expect(fixedRowParts(count, 10, from, to, pinned)).toEqual(expected);
  });
});

describe('drawWindow', () => {
  const items = ['a', 'b', 'c', 'd', 'e'];
  it.each<[string, WindowPart[], string[]]>([
    ['all drawn', [{ kind: 'items', start: 0, end: 5 }], ['a', 'b', 'c', 'd', 'e']],
    [
      'a spacer between two runs',
      [
        { kind: 'items', start: 0, end: 1 },
        { kind: 'gap', start: 1, end: 4, height: 330 },
        { kind: 'items', start: 4, end: 5 },
      ],
      ['a', 'gap 1 330', 'e'],
    ],
    ['only a spacer', [{ kind: 'gap', start: 0, end: 5, height: 550 }], ['gap 0 550']],
  ])('%s', (_name, parts, expected) => {
    expect(drawWindow(parts, items, (item) => item, (gap) => `gap ${gap.start} ${gap.height}`)).toEqual(expected);
  });
});
