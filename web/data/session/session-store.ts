import { useSyncExternalStore } from 'react';
import { findHostBridge } from './host-bridge';
import { whileSavingVault } from './root-mark';
import { SafeLocalStorage, type SafeStorage } from './safe-local-storage';
import { TOKEN_KEY, USER_KEY, VAULT_PASSWORD } from './settings';
import type { VaultStorage } from './vault-client';

export type { VaultStorage } from './vault-client';

/** The user object exactly as the backend returns it; any field may be missing. */
export type SessionUser = {
  id?: string;
  name?: string;
  email?: string;
  role?: string;
  organizationId?: string;
  organizationName?: string;
  [field: string]: unknown;
};

/** The signed-in user's id, or null when there is none. */
export function currentUserId(user: { id?: unknown } | null | undefined): string | null {
  return user && typeof user.id === 'string' && user.id !== '' ? user.id : null;
}

export type SessionRecord = { token: string | null; user: SessionUser | null };

type Listener = () => void;

export type SessionStoreDeps = {
  storage: SafeStorage;
  isDesktopHost: () => boolean;
  openVault: () => Promise<VaultStorage>;
};

export type SessionStore = ReturnType<typeof createSessionStore>;

function parseUser(text: string | null): SessionUser | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as SessionUser) : null;
  } catch {
    return null;
  }
}

function nonEmpty(token: string | null | undefined): string | null {
  return token ? token : null;
}

export function createSessionStore(deps: SessionStoreDeps) {
  let token = nonEmpty(deps.storage.get(TOKEN_KEY));
  let user = parseUser(deps.storage.get(USER_KEY));
  let vault: VaultStorage | null = null;
  let ready = false;
  let loading: Promise<void> | null = null;
  const sessionListeners = new Set<Listener>();
  const readyListeners = new Set<Listener>();
  // Persistence chains run one after another in call order, so sign-in then sign-out ends signed out.
  let persistence: Promise<void> = Promise.resolve();

  const notify = (listeners: Set<Listener>) => {
    for (const listener of [...listeners]) listener();
  };

  const persist = (failureText: string, steps: (vault: VaultStorage) => Promise<void>) => {
    const target = vault;
    if (!target) return;
    const previous = persistence;
    // Marked from the call on, so that a closing desktop window waits for the chains queued too.
    persistence = whileSavingVault(() =>
      previous.then(() =>
        steps(target).catch((error: unknown) => {
          console.error(`[storage] ${failureText}`, error);
        }),
      ),
    );
  };

  async function loadFromVault(): Promise<void> {
    const opened = await deps.openVault();
    const vaultToken = await opened.get(TOKEN_KEY);
    const vaultUser = await opened.get(USER_KEY);
    if (vaultToken) {
      token = vaultToken;
      user = parseUser(vaultUser);
    } else if (token) {
      // A session left in local storage by an earlier start moves into the vault.
      await opened.set(TOKEN_KEY, token);
      if (user !== null) await opened.set(USER_KEY, JSON.stringify(user));
      await opened.save();
      deps.storage.remove(TOKEN_KEY);
      deps.storage.remove(USER_KEY);
    } else {
      token = null;
      user = null;
    }
    vault = opened;
  }

  async function load(): Promise<void> {
    if (deps.isDesktopHost()) {
      try {
        await loadFromVault();
      } catch (error) {
        console.error('[storage] vault unavailable, the session is kept in memory for this page', error);
        vault = null;
      }
    }
    ready = true;
    notify(sessionListeners);
    notify(readyListeners);
  }

  return {
    /** Loads the stored session; later calls share the first one's work. */
    initSessionStorage(): Promise<void> {
      if (ready) return Promise.resolve();
      loading ??= load();
      return loading;
    },
    getToken: (): string | null => token,
    getUser: (): SessionUser | null => user,
    isReady: (): boolean => ready,
    /** Waits for the persistence chains started so far; for tests and orderly shutdown. */
    flushPersistence: (): Promise<void> => persistence,
    setSession(nextToken: string | null, nextUser: SessionUser | null): void {
      token = nonEmpty(nextToken);
      user = nextUser ?? null;
      notify(sessionListeners);
      const savedToken = nextToken ?? '';
      const savedUser = JSON.stringify(nextUser ?? null);
      persist('saving the session in the vault failed', async (v) => {
        await v.set(TOKEN_KEY, savedToken);
        await v.set(USER_KEY, savedUser);
        await v.save();
      });
    },
    clearSession(): void {
      token = null;
      user = null;
      notify(sessionListeners);
      if (!vault) {
        deps.storage.remove(TOKEN_KEY);
        deps.storage.remove(USER_KEY);
        return;
      }
      persist('clearing the vault failed', async (v) => {
        await v.remove(TOKEN_KEY);
        await v.remove(USER_KEY);
        await v.save();
      });
    },
    subscribeSession(listener: Listener): () => void {
      sessionListeners.add(listener);
      return () => sessionListeners.delete(listener);
    },
    subscribeReady(listener: Listener): () => void {
      if (ready) return () => undefined;
      readyListeners.add(listener);
      return () => readyListeners.delete(listener);
    },
  };
}

export function isDesktopHost(): boolean {
  return findHostBridge() !== null;
}

/** Opens the vault file over the host's bridge; the bridge and vault code load on first use. */
export async function openVaultStorage(): Promise<VaultStorage> {
  const [{ invoke }, { openVault }] = await Promise.all([import('./bridge-client'), import('./vault-client')]);
  return openVault(invoke, VAULT_PASSWORD);
}

const store = createSessionStore({ storage: SafeLocalStorage, isDesktopHost, openVault: openVaultStorage });

export const initSessionStorage = store.initSessionStorage;
export const getToken = store.getToken;
export const getUser = store.getUser;
export const setSession = store.setSession;
export const clearSession = store.clearSession;
export const subscribeSession = store.subscribeSession;
/** Resolves once every vault write started so far has ended. */
export const flushSessionPersistence = store.flushPersistence;

export function useSession(): SessionRecord {
  const token = useSyncExternalStore(store.subscribeSession, store.getToken);
  return { token, user: store.getUser() };
}

export function useSessionReady(): boolean {
  return useSyncExternalStore(store.subscribeReady, store.isReady);
}
