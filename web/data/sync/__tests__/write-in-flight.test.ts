// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { WRITE_IN_FLIGHT_ATTRIBUTE, withWriteInFlight } from '../write-in-flight';

const marked = () => document.documentElement.hasAttribute(WRITE_IN_FLIGHT_ATTRIBUTE);

function later() {
  let end!: () => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<void>((resolve, reject) => {
    end = resolve;
    fail = reject;
  });
  return { promise, end, fail };
}

describe('withWriteInFlight', () => {
  it('marks the root while any upload runs, until the last one has ended or failed', async () => {
    const first = later();
    const second = later();
    const one = withWriteInFlight(() => first.promise);
    const two = withWriteInFlight(() => second.promise);
    expect(marked()).toBe(true);
    first.end();
    await one;
    expect(marked()).toBe(true);
    second.fail(new Error('no connection'));
    await expect(two).rejects.toThrow('no connection');
    expect(marked()).toBe(false);
  });
});
