// One devstack, one agent and one host build for a file of desktop-window tests, made in the file's
// `before` and removed in its `after`. Run under an X server: xvfb-run -a.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { startAgent, type Agent } from './agent';
import { buildHost, startHost, type HostRun } from './host';
import { freePort, type Service } from './processes';
import { buildWeb, repoRoot, startDevstack } from './stack';

export type PageState = { token: string | null; user: { organizationId?: string } | null; desktopHost: boolean; storage: Record<string, string> };

export type HostWindowStack = {
  agent: () => Agent;
  /** A fresh home folder, removed after the file's tests. */
  newHome: () => Promise<string>;
  /** Starts the host and waits for its page; the caller ends it. */
  hostLoaded: (home: string) => Promise<HostRun>;
  /** Starts the host, waits for the page, runs `body` with it, then ends the host. */
  withHost: <T>(home: string, body: () => Promise<T>) => Promise<T>;
  state: () => Promise<PageState>;
  control: <T = unknown>(path: string, body?: unknown) => Promise<T>;
  rows: (table: string) => Promise<Record<string, unknown>[]>;
};

/** Registers the file's `before` and `after`; `name` keeps its web build apart from other files'. */
export function useHostWindowStack(name: string): HostWindowStack {
  let agent: Agent | undefined;
  let devstack: Service | undefined;
  let backendUrl = '';
  let binary = '';
  let restoreHostBuild: (() => Promise<void>) | undefined;
  let dataDir = '';
  const homes: string[] = [];
  const dist = join(repoRoot, 'e2e', '.dist', name);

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

  const theAgent = () => {
    if (!agent) throw new Error('the agent has not started');
    return agent;
  };

  const started = (home: string) => {
    const loadedBefore = theAgent().events.filter((e) => e.name === 'loaded').length;
    const host = startHost(binary, home);
    const loaded = theAgent()
      .waitForEvent('loaded', loadedBefore + 1, 60_000)
      .catch((error: Error) => {
        throw new Error(`${error.message}\nhost output:\n${host.output()}`);
      });
    return { host, loaded };
  };

  const control = async <T = unknown>(path: string, body?: unknown): Promise<T> => {
    const response = await fetch(`${backendUrl}/__test/${path}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    return (text ? JSON.parse(text) : null) as T;
  };

  return {
    agent: theAgent,
    newHome: async () => {
      const home = await mkdtemp(join(tmpdir(), 'norvane-home-'));
      homes.push(home);
      return home;
    },
    hostLoaded: async (home) => {
      const { host, loaded } = started(home);
      await loaded.catch(async (error: Error) => {
        await host.stop();
        throw error;
      });
      return host;
    },
    withHost: async (home, body) => {
      const { host, loaded } = started(home);
      try {
        await loaded;
        return await body();
      } finally {
        await host.stop();
      }
    },
    state: () => theAgent().send<PageState>('state'),
    control,
    rows: (table) => control<Record<string, unknown>[]>(`rows?table=${table}`),
  };
}
