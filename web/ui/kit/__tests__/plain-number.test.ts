import { describe, expect, it } from 'vitest';
import { parseUserNumber } from '../numbers';
import { plainNumberText } from '../plain-number';

describe('plainNumberText', () => {
  it.each([
    [150, '150'],
    [250.5, '250.5'],
    [0, '0'],
    [-12.25, '-12.25'],
    [1e21, '1000000000000000000000'],
    [1.2345e21, '1234500000000000000000'],
    [-2e22, '-20000000000000000000000'],
    [1e-7, '0.0000001'],
    [1.5e-7, '0.00000015'],
    [-3.25e-8, '-0.0000000325'],
    [0.1 + 0.2, '0.30000000000000004'],
    [Number.MAX_SAFE_INTEGER, '9007199254740991'],
    [null, ''],
    [undefined, ''],
    [Number.NaN, ''],
    [Number.POSITIVE_INFINITY, ''],
  ])('%s shows as "%s"', (value, text) => {
    expect(plainNumberText(value)).toBe(text);
  });

  it.each([1e21, 1.2345e21, 1e-7, 1.5e-7, -3.25e-8, 123456.789])('%s reads back as the same number', (value) => {
    expect(Number(plainNumberText(value))).toBe(value);
  });

  it.each([1e-7, 1.5e-7, 123456.789, 1e14])('%s is taken back by the number reader', (value) => {
    expect(parseUserNumber(plainNumberText(value), 'number')).toMatchObject({ ok: true, value });
  });
});
