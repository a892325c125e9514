// Per-device choices in local storage. Storage may be switched off or full:
// reads then give null and writes are dropped, never an error for the caller.

export type DeviceStorage = {
  getItem: (key: string) => string | null;
  setItem: (key: string, value: string) => void;
  removeItem: (key: string) => void;
};

function browserStorage(): DeviceStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readDeviceValue(key: string, storage: DeviceStorage | null = browserStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes the value; reports whether it was stored. */
export function writeDeviceValue(key: string, value: string, storage: DeviceStorage | null = browserStorage()): boolean {
  try {
    if (!storage) return false;
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Removes the value; reports whether storage accepted the removal. */
export function removeDeviceValue(key: string, storage: DeviceStorage | null = browserStorage()): boolean {
  try {
    if (!storage) return false;
    storage.removeItem(key);
    return true;
  } catch {
    return false;
  }
}

/** A list or board layout kept per device: the stored "board" is the board, anything else the list. */
export type ListLayout = 'list' | 'board';

export function readListLayout(key: string, storage?: DeviceStorage | null): ListLayout {
  return readDeviceValue(key, storage) === 'board' ? 'board' : 'list';
}

export function writeListLayout(key: string, layout: ListLayout, storage?: DeviceStorage | null): void {
  writeDeviceValue(key, layout, storage);
}
