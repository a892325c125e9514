import { describe, expect, it } from 'vitest';
import { readItemHours } from '../template-actions';

describe('template item hours', () => {
  it.each([
    ['', null],
    ['4', 4],
    ['1,5', 1.5],
    [' 2.25 ', 2.25],
  ])('reads %j as %j', (text, value) => {
    expect(readItemHours(text)).toEqual({ ok: true, value });
  });

  it.each(['abc', '1,2,3', '-2'])('refuses %j', (text) => {
    expect(readItemHours(text).ok).toBe(false);
  });
});
