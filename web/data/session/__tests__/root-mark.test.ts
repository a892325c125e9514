// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { VAULT_SAVING, WRITE_IN_FLIGHT_ATTRIBUTE, WRITE_RECORDING, whileRecording, whileSavingVault, withWriteInFlight } from '../root-mark';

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

describe('whileSavingVault', () => {
  const value = () => document.documentElement.getAttribute(WRITE_IN_FLIGHT_ATTRIBUTE);

  it('marks the root "saving" beside an upload, yields to "recording", and leaves the upload its plain mark', async () => {
    const upload = later();
    const answer = later();
    const save = later();
    const sent = withWriteInFlight(() => upload.promise);
    expect(value()).toBe('');
    const saved = whileSavingVault(() => save.promise);
    expect(value()).toBe(VAULT_SAVING);
    const recorded = whileRecording(() => answer.promise);
    expect(value()).toBe(WRITE_RECORDING);
    answer.end();
    await recorded;
    expect(value()).toBe(VAULT_SAVING);
    save.end();
    await saved;
    expect(value()).toBe('');
    upload.end();
    await sent;
    expect(value()).toBeNull();
  });
});
