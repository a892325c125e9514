import { describe, expect, it } from 'vitest';
import { BACKEND_BASE_URL, SYNC_SERVICE_URL, trimTrailingSlashes } from '../settings';

describe('settings', () => {
  it.each([
    ['http://h/powersync', 'http://h/powersync'],
    ['http://h/powersync/', 'http://h/powersync'],
    ['http://h/powersync///', 'http://h/powersync'],
  ])('trims %s to %s', (input, expected) => {
    expect(trimTrailingSlashes(input)).toBe(expected);
  });

  it('reads the build settings', () => {
    expect(BACKEND_BASE_URL).toBe('http://backend.test');
    expect(SYNC_SERVICE_URL).toBe('http://backend.test/powersync');
  });
});
