// The large seed's first download inside the desktop host's window (WebKitGTK), cut by crashes of
// the host and every process of its web view at several moments, then completed: every row
// readable at hasSynced. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startAgent, type Agent } from '../lib/agent';
import { ORG_TABLES, pause } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { buildHost, startHost, type HostRun } from '../lib/host';
import { freePort, type Service } from '../lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../lib/stack';
import { until } from '../lib/wait';

type PageState = { token: string | null; user: { organizationId?: string } | null; desktopHost: boolean; storage: Record<string, string> };

let agent: Agent;
let devstack: Service;
let backendUrl: string;
let binary: string;
let restoreHostBuild: (() => Promise<void>) | undefined;
let dataDir: string;
const homes: string[] = [];
const dist = join(repoRoot, 'e2e', '.dist', 'host-first-sync-crash');

before(async () => {
  const backendPort = await freePort();
  backendUrl = `http://127.0.0.1:${backendPort}`;
  agent = await startAgent(await freePort());
  dataDir = await mkdtemp(join(tmpdir(), 'norvane-host-e2e-'));
  [devstack] = await Promise.all([
    startDevstack(backendPort, dataDir),
    buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url }),
  ]);
  ({ binary, restore: restoreHostBuild } = await buildHost(dist));
});

after(async () => {
  await restoreHostBuild?.();
  await agent?.close();
  await devstack?.stop();
  for (const dir of [dataDir, dist, ...homes]) if (dir) await rm(dir, { recursive: true, force: true });
});

async function newHome(): Promise<string> {
  const home = await mkdtemp(join(tmpdir(), 'norvane-home-'));
  homes.push(home);
  return home;
}

/** Starts the host and waits for its page; the caller ends it. */
async function hostLoaded(home: string): Promise<HostRun> {
  const loadedBefore = agent.events.filter((e) => e.name === 'loaded').length;
  const host = startHost(binary, home);
  await agent.waitForEvent('loaded', loadedBefore + 1, 60_000).catch(async (error: Error) => {
    await host.stop();
    throw new Error(`${error.message}\nhost output:\n${host.output()}`);
  });
  return host;
}

/** Starts the host, waits for the page, runs `body` with it, then ends the host. */
async function withHost<T>(home: string, body: () => Promise<T>): Promise<T> {
  const loadedBefore = agent.events.filter((e) => e.name === 'loaded').length;
  const host = startHost(binary, home);
  try {
    await agent.waitForEvent('loaded', loadedBefore + 1, 60_000).catch((error: Error) => {
      throw new Error(`${error.message}\nhost output:\n${host.output()}`);
    });
    return await body();
  } finally {
    await host.stop();
  }
}

const state = () => agent.send<PageState>('state');


async function control<T = unknown>(path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${backendUrl}/__test/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return (text ? JSON.parse(text) : null) as T;
}

const rows = (table: string) => control<Record<string, unknown>[]>(`rows?table=${table}`);

describe('the first download through crashes of the desktop host', () => {
  it('on the large seed, a first download cut by crashes of the host ends in hasSynced with every row readable', async () => {
    await control('reset', { seed: 'large' });
    try {
      const home = await newHome();
      let orgId: string | undefined;
      for (const delayMs of [1_000, 2_000]) {
        const host = await hostLoaded(home);
        try {
          if (orgId === undefined) {
            await agent.send('signIn', DEMO_OWNER);
            orgId = await until('the session user', async () => (await state()).user?.organizationId);
            // The session must be in the vault file to survive the crash.
            await agent.send('flush');
          } else {
            await until('the stored session', async () => (await state()).user?.organizationId);
          }
          await pause(delayMs);
          assert.equal((await agent.send<{ hasSynced: boolean }>('status')).hasSynced, false, 'the crash comes before the download completes');
        } finally {
          await host.crash();
        }
      }
      await withHost(home, async () => {
        await until('the stored session', async () => (await state()).user?.organizationId);
        const atFirstSync = await agent.send<Record<string, number>>('countsAtFirstSync', {}, 600_000);
        for (const table of ORG_TABLES) {
          const expected = (await rows(table)).filter((row) => row.organizationId === orgId).length;
          assert.ok(expected > 0, `the large seed has ${table} rows`);
          assert.equal(atFirstSync[table], expected, `${table} rows readable at hasSynced`);
        }
        assert.deepEqual(await agent.send('sessionDatabaseState', {}, 120_000), { integrity: 'ok', pageSize: 16_384 });
      });
    } finally {
      await control('reset', { seed: 'demo' });
    }
    assert.deepEqual(agent.pageErrors, []);
  });
});
