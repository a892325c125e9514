import { describe, expect, it } from 'vitest';
import { createSafeStorage } from '../safe-local-storage';

function memoryStorage(): Storage {
  const values = new Map<string, string>();
  return {
    get length() {
      return values.size;
    },
    clear: () => values.clear(),
    key: (i) => [...values.keys()][i] ?? null,
    getItem: (k) => values.get(k) ?? null,
    setItem: (k, v) => void values.set(k, v),
    removeItem: (k) => void values.delete(k),
  };
}

const refused = () => {
  throw new DOMException('denied', 'SecurityError');
};

const throwingStorages: [string, () => Storage][] = [
  ['storage switched off (access throws)', refused],
  [
    'every operation throws',
    () => ({ ...memoryStorage(), getItem: refused, setItem: refused, removeItem: refused }),
  ],
  [
    'quota exceeded on write',
    () => ({
      ...memoryStorage(),
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    }),
  ],
];

describe('SafeLocalStorage', () => {
  it.each(throwingStorages)('%s: get gives null, set and remove return quietly', (_name, getStorage) => {
    const storage = createSafeStorage(getStorage);
    expect(() => storage.set('norvane.k', 'v')).not.toThrow();
    expect(storage.get('norvane.k')).toBeNull();
    expect(() => storage.remove('norvane.k')).not.toThrow();
  });

  it('passes values through working storage', () => {
    const backing = memoryStorage();
    const storage = createSafeStorage(() => backing);
    expect(storage.get('a')).toBeNull();
    storage.set('a', 'x');
    expect(storage.get('a')).toBe('x');
    storage.remove('a');
    expect(storage.get('a')).toBeNull();
  });
});
