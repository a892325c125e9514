import { SafeLocalStorage, type SafeStorage } from '../session/safe-local-storage';
import { DATABASE_FILES_KEY, DEFAULT_DATABASE_FILE } from '../session/settings';

type DatabaseFileMap = Record<string, string>;

/** Keeps A-Z, a-z, 0-9 and "-", then the first 40 characters. */
export function sanitizeOrgId(orgId: string): string {
  return orgId.replace(/[^A-Za-z0-9-]/g, '').slice(0, 40);
}

export function readDatabaseFileMap(storage: SafeStorage = SafeLocalStorage): DatabaseFileMap {
  const text = storage.get(DATABASE_FILES_KEY);
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
    const map: DatabaseFileMap = {};
    for (const [orgId, file] of Object.entries(value)) {
      if (typeof file === 'string') map[orgId] = file;
    }
    return map;
  } catch {
    return {};
  }
}

/** The file that an organisation already uses, without recording anything; null when it has none yet. */
export function knownDatabaseFile(orgId: string | null, storage: SafeStorage = SafeLocalStorage): string | null {
  if (!orgId) return DEFAULT_DATABASE_FILE;
  const map = readDatabaseFileMap(storage);
  return Object.prototype.hasOwnProperty.call(map, orgId) ? map[orgId] : null;
}

/**
 * The file that the next session will most likely open, without recording anything: the file of
 * the only organisation this machine has worked in, the default file when it has worked in none
 * (the first organisation to sign in takes it), null when it has worked in several.
 */
export function likelyDatabaseFile(storage: SafeStorage = SafeLocalStorage): string | null {
  const files = Object.values(readDatabaseFileMap(storage));
  if (files.length === 0) return DEFAULT_DATABASE_FILE;
  return files.length === 1 ? files[0]! : null;
}

/**
 * The database file of an organisation. The first organisation ever recorded keeps the default
 * file, so the single database of a machine from before organisations were told apart stays with it.
 */
export function resolveDatabaseFile(orgId: string | null, storage: SafeStorage = SafeLocalStorage): string {
  if (!orgId) return DEFAULT_DATABASE_FILE;
  const map = readDatabaseFileMap(storage);
  const known = Object.prototype.hasOwnProperty.call(map, orgId) ? map[orgId] : undefined;
  if (known !== undefined) return known;
  const defaultTaken = Object.values(map).includes(DEFAULT_DATABASE_FILE);
  const file = defaultTaken ? `norvane-crm-${sanitizeOrgId(orgId)}.db` : DEFAULT_DATABASE_FILE;
  map[orgId] = file;
  storage.set(DATABASE_FILES_KEY, JSON.stringify(map));
  return file;
}
