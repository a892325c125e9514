import { describe, expect, it } from 'vitest';
import { EDGE_MAX_SPEED, EDGE_ZONE_PX, edgeSpeed, edgeStep } from '../edge-scroll';

const board = { start: 200, end: 1100 };

describe('edge scrolling of a board', () => {
  it.each<[string, number, 'back' | 'none' | 'on']>([
    ['at the left edge', 200, 'back'],
    ['just inside the left zone', 200 + EDGE_ZONE_PX - 1, 'back'],
    ['past the left zone', 200 + EDGE_ZONE_PX, 'none'],
    ['in the middle', 650, 'none'],
    ['just inside the right zone', 1100 - EDGE_ZONE_PX + 1, 'on'],
    ['at the right edge', 1100, 'on'],
    ['left of the board', 150, 'none'],
    ['right of the board', 1150, 'none'],
  ])('%s', (_name, position, way) => {
    const speed = edgeSpeed(position, board);
    expect(way === 'back' ? speed < 0 : way === 'on' ? speed > 0 : speed === 0).toBe(true);
  });

  it('goes faster nearer the edge, at most the full speed', () => {
    const speeds = [1100 - 40, 1100 - 20, 1100 - 5, 1100].map((x) => edgeSpeed(x, board));
    expect(speeds).toEqual([...speeds].sort((a, b) => a - b));
    expect(new Set(speeds).size).toBe(speeds.length);
    expect(speeds.at(-1)).toBe(EDGE_MAX_SPEED);
    expect(edgeSpeed(200, board)).toBe(-EDGE_MAX_SPEED);
  });

  it('splits a narrow scroller at its middle, so one place never means both ways', () => {
    const narrow = { start: 0, end: 60 };
    expect(edgeSpeed(29, narrow)).toBeLessThan(0);
    expect(edgeSpeed(31, narrow)).toBeGreaterThan(0);
    expect(edgeSpeed(5, { start: 5, end: 5 })).toBe(0);
  });

  it.each<[string, number, number, number]>([
    ['a frame at full speed', EDGE_MAX_SPEED, 16, (EDGE_MAX_SPEED * 16) / 1000],
    ['backwards', -EDGE_MAX_SPEED, 16, (-EDGE_MAX_SPEED * 16) / 1000],
    ['a late frame moves no farther than a 50 ms one', EDGE_MAX_SPEED, 2000, (EDGE_MAX_SPEED * 50) / 1000],
    ['a slow speed still moves a whole pixel', 3, 16, 1],
    ['no speed, no move', 0, 16, 0],
  ])('step: %s', (_name, speed, elapsed, expected) => {
    expect(edgeStep(speed, elapsed)).toBeCloseTo(expected);
  });
});
