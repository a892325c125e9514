import type { Invoke } from './bridge-client';
import { VAULT_CLIENT_NAME, VAULT_FILE_NAME } from './settings';

export type VaultStorage = {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
  save(): Promise<void>;
};

// The path service's code of the application's local data directory.
const APP_LOCAL_DATA_DIRECTORY = 15;

function decodeRecord(answer: unknown): string | null {
  if (answer === null || answer === undefined) return null;
  if (answer instanceof Uint8Array) return new TextDecoder().decode(answer);
  if (Array.isArray(answer)) return new TextDecoder().decode(Uint8Array.from(answer as number[]));
  throw new Error('get_store_record: unexpected answer');
}

/** Where the host keeps the vault file. */
export async function vaultSnapshotPath(invoke: Invoke): Promise<string> {
  const directory = await invoke('plugin:path|resolve_directory', { directory: APP_LOCAL_DATA_DIRECTORY });
  const snapshotPath = await invoke('plugin:path|join', { paths: [directory, VAULT_FILE_NAME] });
  if (typeof snapshotPath !== 'string') throw new Error('plugin:path|join: unexpected answer');
  return snapshotPath;
}

export async function openVault(invoke: Invoke, password: string): Promise<VaultStorage> {
  const snapshotPath = await vaultSnapshotPath(invoke);
  await invoke('plugin:secrets|initialize', { snapshotPath, password });
  const client = VAULT_CLIENT_NAME;
  try {
    await invoke('plugin:secrets|load_client', { snapshotPath, client });
  } catch {
    // first start: nothing stored for the client yet
    await invoke('plugin:secrets|create_client', { snapshotPath, client });
  }
  return {
    async get(key) {
      return decodeRecord(await invoke('plugin:secrets|get_store_record', { snapshotPath, client, key }));
    },
    async set(key, value) {
      const bytes = Array.from(new TextEncoder().encode(value));
      await invoke('plugin:secrets|save_store_record', { snapshotPath, client, key, value: bytes });
    },
    async remove(key) {
      await invoke('plugin:secrets|remove_store_record', { snapshotPath, client, key });
    },
    async save() {
      await invoke('plugin:secrets|save', { snapshotPath });
    },
  };
}
