// Crash safety of the database files inside the desktop host's window (WebKitGTK): the host and
// every process of its web view killed during large write transactions at several moments, then
// started again. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startAgent, type Agent } from '../lib/agent';
import { CRASH_MOMENTS, crashCheckProblems, pause, type CrashCheck } from '../lib/app';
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
const dist = join(repoRoot, 'e2e', '.dist', 'host-crash');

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

describe('database files through crashes of the desktop host', () => {
  it('keeps large write transactions whole through crashes of the host at several moments, and writes on after each', async () => {
    const home = await newHome();
    for (const moment of CRASH_MOMENTS) {
      const host = await hostLoaded(home);
      let committed = 0;
      try {
        const { from } = await agent.send<{ from: number }>('startCrashWrites', moment.cacheKib === null ? {} : { count: moment.cacheKib }, 120_000);
        await until(`${moment.commits} commits`, async () => {
          const writer = await agent.send<{ committed: number; failed: string | null }>('crashWritesCommitted');
          if (writer.failed) throw new Error(`the crash probe's writes failed: ${writer.failed}`);
          return writer.committed >= from + moment.commits;
        }, 120_000);
        await pause(moment.delayMs);
        ({ committed } = await agent.send<{ committed: number }>('crashWritesCommitted'));
      } finally {
        await host.crash();
      }
      const check = await withHost(home, () => agent.send<CrashCheck>('checkCrashWrites', {}, 120_000));
      assert.deepEqual(crashCheckProblems(check, committed), [], `after a crash ${JSON.stringify(moment)}`);
    }
    assert.deepEqual(agent.pageErrors, []);
  });

});
