export type SafeStorage = {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
};

/**
 * Local storage that never throws: switched off, refused or full storage reads as empty and ignores
 * writes. `getStorage` is called on every operation because merely touching `localStorage` may throw.
 */
export function createSafeStorage(getStorage: () => Storage): SafeStorage {
  return {
    get(key) {
      try {
        return getStorage().getItem(key);
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        getStorage().setItem(key, value);
      } catch {
        // quota or access refused: the value is simply not kept
      }
    },
    remove(key) {
      try {
        getStorage().removeItem(key);
      } catch {
        // nothing to undo
      }
    },
  };
}

export const SafeLocalStorage: SafeStorage = createSafeStorage(() => globalThis.localStorage);
