import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LocalDatabase } from '../database-registry';

const session = vi.hoisted(() => ({ token: 'token-1' as string | null, orgId: 'org-1' as string | null }));
const steps = vi.hoisted(() => ({ log: [] as string[], onStep: (_step: string) => undefined as void }));

vi.mock('../session/session-store', () => ({
  currentUserId: () => 'u1',
  getToken: () => session.token,
  getUser: () => (session.orgId === null ? null : { organizationId: session.orgId }),
}));

vi.mock('../database-registry', () => {
  const step = (name: string) => async () => {
    steps.log.push(name);
    steps.onStep(name);
  };
  return { clearDatabase: step('clear'), connectDatabase: step('connect'), disconnectDatabase: step('disconnect'), getDatabase: vi.fn() };
});

vi.mock('../sync/upload-progress', () => ({ forgetUploadProgressOf: async () => undefined }));

import { NOT_CONNECTED_MESSAGE, SESSION_CHANGED_MESSAGE, rebuildDatabase, resyncDatabase } from '../database-maintenance';

type Listener = { statusChanged?: (status: { connected: boolean }) => void };

/** A database whose connection the test reports by hand. */
function fakeDatabase(connected: boolean) {
  const listeners = new Set<Listener>();
  const database = {
    currentStatus: { connected },
    registerListener: (listener: Listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    connect: () => listeners.forEach((listener) => listener.statusChanged?.({ connected: true })),
    listeners,
  };
  return database;
}

beforeEach(() => {
  session.token = 'token-1';
  session.orgId = 'org-1';
  steps.log = [];
  steps.onStep = () => undefined;
  vi.useRealTimers();
});

describe.each([
  ['rebuild', rebuildDatabase, 'clear'],
  ['resync', resyncDatabase, 'disconnect'],
] as const)('%s', (_, action, firstStep) => {
  it('succeeds once the database reports its connection', async () => {
    const database = fakeDatabase(false);
    steps.onStep = (step) => {
      if (step === 'connect') setTimeout(database.connect, 10);
    };
    await action(database as unknown as LocalDatabase);
    expect(steps.log).toEqual([firstStep, 'connect']);
    expect(database.listeners.size).toBe(0);
  });

  it.each([
    ['the session ended', () => (session.token = null)],
    ['another organisation was chosen', () => (session.orgId = 'org-2')],
    ['the user signed in again', () => (session.token = 'token-2')],
  ])('stops when %s between its steps', async (__, change) => {
    steps.onStep = (step) => {
      if (step === firstStep) change();
    };
    await expect(action(fakeDatabase(true) as unknown as LocalDatabase)).rejects.toThrow(SESSION_CHANGED_MESSAGE);
    expect(steps.log).toEqual([firstStep]);
  });

  it('fails when no connection follows', async () => {
    vi.useFakeTimers();
    const database = fakeDatabase(false);
    const result = action(database as unknown as LocalDatabase);
    const outcome = expect(result).rejects.toThrow(NOT_CONNECTED_MESSAGE);
    await vi.advanceTimersByTimeAsync(16_000);
    await outcome;
    expect(database.listeners.size).toBe(0);
  });
});
