import { afterAll, beforeAll } from 'vitest';

/** Runs the enclosing describe block's tests with the process in `zone`. */
export function useTimeZone(zone: string): void {
  let previous: string | undefined;
  beforeAll(() => {
    previous = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });
}

/** Offset of local time from UTC, in minutes east, at the given instant. */
export function utcOffsetMinutes(isoInstant: string): number {
  return -new Date(isoInstant).getTimezoneOffset();
}
