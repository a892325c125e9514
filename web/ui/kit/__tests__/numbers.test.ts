import { describe, expect, it } from 'vitest';
import { INVALID_NUMBER_MESSAGE, parseUserNumber } from '../numbers';

describe('parseUserNumber', () => {
  it.each([
    ['', null],
    ['   ', null],
    [null, null],
    ['42', 42],
    ['1 234,5', 1234.5],
    ['1\u00a0234\u00a0567', 1234567],
    ['1\u202f000', 1000],
    ['12.75', 12.75],
    [' -7 ', -7],
    ['+3', 3],
    [',5', 0.5],
    ['5,', 5],
    ['-0', 0],
  ])('%j reads as %s', (text, value) => {
    expect(parseUserNumber(text)).toEqual({ ok: true, value });
  });

  it.each(['abc', '1,2,3', '1.234,5', 'Infinity', '1e5', '0x10', '12abc', '-', ',', '1e400', '9'.repeat(400)])(
    '%j is refused',
    (text) => {
      expect(parseUserNumber(text)).toEqual({ ok: false, message: INVALID_NUMBER_MESSAGE });
    },
  );
});
