import { describe, expect, it } from 'vitest';
import { INVALID_NUMBER_MESSAGE, parseUserNumber, type NumberKind } from '../numbers';

const plain = (text: string) => text.replace(/\u00a0/g, ' ');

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
    expect(parseUserNumber(text, 'number', { signed: true })).toEqual({ ok: true, value });
  });

  it.each(['abc', '1,2,3', '1.234,5', 'Infinity', '1e5', '0x10', '12abc', '-', ',', '1e400', '9'.repeat(400)])(
    '%j is refused',
    (text) => {
      expect(parseUserNumber(text, 'number', { signed: true })).toEqual({ ok: false, message: INVALID_NUMBER_MESSAGE });
    },
  );
});

describe('bounds of each kind', () => {
  const tooLarge = (max: string) => `Введите число не больше ${max}`;
  it.each<[string, NumberKind, boolean, number | string]>([
    ['1 000 000 000 000', 'money', false, 1e12],
    ['1 000 000 000 000,01', 'money', false, tooLarge('1 000 000 000 000')],
    // A price of 10^308: finite, yet ten of it would be Infinity.
    ['1' + '0'.repeat(308), 'money', false, tooLarge('1 000 000 000 000')],
    ['-0,01', 'money', false, 'Введите число не меньше 0'],
    ['-1 000 000 000 000', 'money', true, -1e12],
    ['-1 000 000 000 001', 'money', true, 'Введите число не меньше -1 000 000 000 000'],
    ['1 000 000', 'quantity', false, 1e6],
    ['1 000 001', 'quantity', false, tooLarge('1 000 000')],
    ['-1', 'quantity', false, 'Введите число не меньше 0'],
    ['5 256 000', 'minutes', false, 5_256_000],
    ['100000000000000000000', 'minutes', false, tooLarge('5 256 000')],
    ['87 601', 'hours', false, tooLarge('87 600')],
    ['36 500', 'days', true, 36_500],
    ['100', 'percent', false, 100],
    ['100,5', 'percent', false, tooLarge('100')],
    ['-1', 'percent', false, 'Введите число не меньше 0'],
    ['1 000 000 000 000 001', 'number', true, tooLarge('1 000 000 000 000 000')],
  ])('%j as %s (signed: %s) gives %j', (text, kind, signed, expected) => {
    const read = parseUserNumber(text, kind, { signed });
    if (typeof expected === 'number') expect(read).toEqual({ ok: true, value: expected });
    else expect(read.ok ? read : { ...read, message: plain(read.message) }).toEqual({ ok: false, message: expected });
  });
});
