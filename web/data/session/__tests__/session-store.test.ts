// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { VAULT_SAVING, WRITE_IN_FLIGHT_ATTRIBUTE } from '../root-mark';
import { createSessionStore } from '../session-store';
import type { VaultStorage } from '../vault-client';
import { memorySafeStorage } from '../../__tests__/fakes';

const TOKEN = 'norvane.desktop.token';
const USER = 'norvane.desktop.user';
const anna = { id: 'u1', name: 'Анна', organizationId: 'org-1' };

function fakeVault(records: Record<string, string> = {}) {
  const memory = new Map(Object.entries(records));
  let file = new Map(memory);
  const calls: string[] = [];
  const vault: VaultStorage = {
    get: async (key) => (calls.push(`get ${key}`), memory.get(key) ?? null),
    set: async (key, value) => void (calls.push(`set ${key}`), memory.set(key, value)),
    remove: async (key) => void (calls.push(`remove ${key}`), memory.delete(key)),
    save: async () => void (calls.push('save'), (file = new Map(memory))),
  };
  return { vault, calls, file: () => Object.fromEntries(file) };
}

function setup(options: { host?: boolean; stored?: Record<string, string>; vault?: ReturnType<typeof fakeVault>; openFails?: boolean } = {}) {
  const storage = memorySafeStorage(options.stored);
  const vault = options.vault ?? fakeVault();
  const openVault = vi.fn(async () => {
    if (options.openFails) throw new Error('decryption failed');
    return vault.vault;
  });
  const store = createSessionStore({ storage, isDesktopHost: () => options.host ?? true, openVault });
  return { store, storage, vault, openVault };
}

afterEach(() => vi.restoreAllMocks());

describe('initSessionStorage inside the host', () => {
  it('moves a session left in local storage into the vault and stays signed in', async () => {
    const { store, storage, vault } = setup({ stored: { [TOKEN]: 'old-tok', [USER]: JSON.stringify(anna) } });
    await store.initSessionStorage();
    expect(vault.calls).toEqual([`get ${TOKEN}`, `get ${USER}`, `set ${TOKEN}`, `set ${USER}`, 'save']);
    expect(vault.file()).toEqual({ [TOKEN]: 'old-tok', [USER]: JSON.stringify(anna) });
    expect(storage.values.size).toBe(0);
    expect(store.getToken()).toBe('old-tok');
    expect(store.getUser()).toEqual(anna);
  });

  it('prefers the vault session and leaves local storage untouched', async () => {
    const vault = fakeVault({ [TOKEN]: 'vault-tok', [USER]: JSON.stringify(anna) });
    const stored = { [TOKEN]: 'ls-tok', [USER]: '{"id":"u2"}' };
    const { store, storage } = setup({ vault, stored });
    await store.initSessionStorage();
    expect(store.getToken()).toBe('vault-tok');
    expect(store.getUser()).toEqual(anna);
    expect(Object.fromEntries(storage.values)).toEqual(stored);
    expect(vault.calls).toEqual([`get ${TOKEN}`, `get ${USER}`]);
  });

  it.each([['not json'], [''], [undefined]])('a vault user record %j loads as signed in with no user', async (userRecord) => {
    const records: Record<string, string> = { [TOKEN]: 'vault-tok' };
    if (userRecord !== undefined) records[USER] = userRecord;
    const { store } = setup({ vault: fakeVault(records) });
    await store.initSessionStorage();
    expect(store.getToken()).toBe('vault-tok');
    expect(store.getUser()).toBeNull();
  });

  it('with no session anywhere is ready and signed out without writing', async () => {
    const { store, vault } = setup();
    const seen: boolean[] = [];
    store.subscribeReady(() => seen.push(store.isReady()));
    await store.initSessionStorage();
    expect(seen).toEqual([true]);
    expect(store.getToken()).toBeNull();
    expect(vault.calls).toEqual([`get ${TOKEN}`, `get ${USER}`]);
  });

  it('opens the vault once even when called twice at once, as React effects may', async () => {
    const { store, openVault } = setup();
    await Promise.all([store.initSessionStorage(), store.initSessionStorage()]);
    await store.initSessionStorage();
    expect(openVault).toHaveBeenCalledTimes(1);
  });

  it('falls back to memory mode with one "[storage]" error when the vault cannot be opened', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const stored = { [TOKEN]: 'ls-tok', [USER]: JSON.stringify(anna) };
    const { store, storage } = setup({ openFails: true, stored });
    await store.initSessionStorage();
    expect(error).toHaveBeenCalledTimes(1);
    expect(String(error.mock.calls[0][0])).toMatch(/^\[storage\] vault unavailable/);
    expect(store.isReady()).toBe(true);
    expect(store.getToken()).toBe('ls-tok');
    store.setSession('new', anna);
    expect(Object.fromEntries(storage.values)).toEqual(stored);
  });
});

describe('outside the host', () => {
  it('never opens the vault, and sign-out removes the keys of an earlier start', async () => {
    const { store, storage, openVault } = setup({ host: false, stored: { [TOKEN]: 'ls-tok' } });
    await store.initSessionStorage();
    expect(openVault).not.toHaveBeenCalled();
    expect(store.getToken()).toBe('ls-tok');
    store.clearSession();
    expect(storage.values.size).toBe(0);
    expect(store.getToken()).toBeNull();
  });
});

describe('setSession and clearSession', () => {
  it('tell listeners at once and persist in call order, so sign-in then sign-out ends empty', async () => {
    const { store, vault } = setup();
    await store.initSessionStorage();
    const seen: (string | null)[] = [];
    const listener = () => seen.push(store.getToken());
    store.subscribeSession(listener);
    store.subscribeSession(listener);
    store.setSession('tok', anna);
    store.clearSession();
    expect(seen).toEqual(['tok', null]);
    await store.flushPersistence();
    expect(vault.calls.slice(2)).toEqual([`set ${TOKEN}`, `set ${USER}`, 'save', `remove ${TOKEN}`, `remove ${USER}`, 'save']);
    expect(vault.file()).toEqual({});
  });

  it('marks the root from the call until every queued chain has ended, so a closing window waits for it', async () => {
    const vault = fakeVault();
    const { store } = setup({ vault });
    await store.initSessionStorage();
    const marked = () => document.documentElement.getAttribute(WRITE_IN_FLIGHT_ATTRIBUTE);
    const held: (() => void)[] = [];
    const save = vault.vault.save;
    vault.vault.save = () => new Promise<void>((resolve) => held.push(resolve)).then(save);
    store.setSession('tok', anna);
    expect(marked()).toBe(VAULT_SAVING);
    store.clearSession();
    await vi.waitFor(() => expect(held).toHaveLength(1));
    held[0]();
    // The sign-out's chain, queued behind the sign-in's, keeps the mark.
    await vi.waitFor(() => expect(held).toHaveLength(2));
    expect(marked()).toBe(VAULT_SAVING);
    held[1]();
    await store.flushPersistence();
    expect(marked()).toBeNull();
    expect(vault.file()).toEqual({});
  });

  it('a failed save is logged and the session in memory stands; the next chain still runs', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const vault = fakeVault();
    const { store } = setup({ vault });
    await store.initSessionStorage();
    const save = vault.vault.save;
    vault.vault.save = async () => {
      vault.vault.save = save;
      throw new Error('disk full');
    };
    store.setSession('tok', anna);
    store.setSession('tok2', anna);
    await store.flushPersistence();
    expect(error).toHaveBeenCalledTimes(1);
    expect(String(error.mock.calls[0][0])).toMatch(/^\[storage\] saving the session in the vault failed/);
    expect(store.getToken()).toBe('tok2');
    expect(vault.file()).toEqual({ [TOKEN]: 'tok2', [USER]: JSON.stringify(anna) });
  });
});
