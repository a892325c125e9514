// Benchmark: the session's vault chain in the desktop host (two records set, then the file saved, as
// a sign-in writes them), repeated with the session's own values so that nothing stored changes.
import { invoke } from '../data/session/bridge-client';
import { flushSessionPersistence, getToken, getUser } from '../data/session/session-store';
import { TOKEN_KEY, USER_KEY, VAULT_CLIENT_NAME } from '../data/session/settings';
import { vaultSnapshotPath } from '../data/session/vault-client';

export type VaultChainTimes = { setsMs: number[]; saveMs: number[] };

export async function benchVaultSave(count: number): Promise<VaultChainTimes> {
  // The sign-in's own chain ends first: two saves at once would measure each other.
  await flushSessionPersistence();
  const snapshotPath = await vaultSnapshotPath(invoke);
  const set = (key: string, value: string) =>
    invoke('plugin:secrets|save_store_record', { snapshotPath, client: VAULT_CLIENT_NAME, key, value: Array.from(new TextEncoder().encode(value)) });
  const times: VaultChainTimes = { setsMs: [], saveMs: [] };
  for (let i = 0; i < count; i++) {
    const started = performance.now();
    await set(TOKEN_KEY, getToken() ?? '');
    await set(USER_KEY, JSON.stringify(getUser()));
    const saving = performance.now();
    await invoke('plugin:secrets|save', { snapshotPath });
    times.setsMs.push(saving - started);
    times.saveMs.push(performance.now() - saving);
  }
  return times;
}
