import { describe, expect, it } from 'vitest';
import { openVault } from '../vault-client';

type Call = [string, Record<string, unknown>];

function bridge(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Call[] = [];
  const invoke = async (command: string, args: Record<string, unknown>) => {
    calls.push([command, args]);
    const answer = answers[command];
    return answer ? answer(args) : null;
  };
  return { calls, invoke };
}

const paths = {
  'plugin:path|resolve_directory': () => '/home/u/.local/share/app',
  'plugin:path|join': (args: Record<string, unknown>) => (args.paths as string[]).join('/'),
};
const snapshotPath = '/home/u/.local/share/app/norvane-vault.hold';

describe('openVault', () => {
  it('resolves the file, initialises with the password and creates the client on first start', async () => {
    const { calls, invoke } = bridge({
      ...paths,
      'plugin:secrets|load_client': () => {
        throw new Error('error loading client data; no data present');
      },
    });
    await openVault(invoke, 'pw-pw-pw');
    expect(calls).toEqual([
      ['plugin:path|resolve_directory', { directory: 15 }],
      ['plugin:path|join', { paths: ['/home/u/.local/share/app', 'norvane-vault.hold'] }],
      ['plugin:secrets|initialize', { snapshotPath, password: 'pw-pw-pw' }],
      ['plugin:secrets|load_client', { snapshotPath, client: 'norvane' }],
      ['plugin:secrets|create_client', { snapshotPath, client: 'norvane' }],
    ]);
  });

  it('fails when initialize fails', async () => {
    const { invoke } = bridge({
      ...paths,
      'plugin:secrets|initialize': () => {
        throw new Error('decryption failed');
      },
    });
    await expect(openVault(invoke, 'pw')).rejects.toThrow('decryption failed');
  });

  it('stores UTF-8 bytes without a lifetime and reads them back as text', async () => {
    const stored = new Map<string, number[]>();
    const { calls, invoke } = bridge({
      ...paths,
      'plugin:secrets|save_store_record': (a) => void stored.set(a.key as string, a.value as number[]),
      'plugin:secrets|get_store_record': (a) => stored.get(a.key as string) ?? null,
    });
    const vault = await openVault(invoke, 'pw');
    await vault.set('norvane.desktop.user', '{"name":"Анна"}');
    const saved = calls.at(-1)!;
    expect(saved[0]).toBe('plugin:secrets|save_store_record');
    expect(Object.keys(saved[1]).sort()).toEqual(['client', 'key', 'snapshotPath', 'value']);
    expect(saved[1].value).toEqual(Array.from(new TextEncoder().encode('{"name":"Анна"}')));
    await expect(vault.get('norvane.desktop.user')).resolves.toBe('{"name":"Анна"}');
    await expect(vault.get('missing')).resolves.toBeNull();
    stored.set('empty', []);
    await expect(vault.get('empty')).resolves.toBe('');
    await vault.remove('k');
    await vault.save();
    expect(calls.slice(-2)).toEqual([
      ['plugin:secrets|remove_store_record', { snapshotPath, client: 'norvane', key: 'k' }],
      ['plugin:secrets|save', { snapshotPath }],
    ]);
  });
});
