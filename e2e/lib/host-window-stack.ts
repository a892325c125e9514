// One devstack, one agent and one host build for a file of desktop-window tests, made in the file's
// `before` and removed in its `after`. Run under an X server: xvfb-run -a.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { startAgent, type Agent } from './agent';
import { DEMO_OWNER } from './demo';
import { buildHost, startHost, startWindowManager, type HostRun } from './host';
import { startNginx, type Nginx, type ProxyMode } from './nginx';
import { freePort, type Service } from './processes';
import { buildWeb, repoRoot, startDevstack } from './stack';
import { until } from './wait';

export type PageState = { token: string | null; user: { organizationId?: string } | null; desktopHost: boolean; storage: Record<string, string> };

type Account = { email: string; password: string };
export type Login = { token: string; user: { id: string; organizationId: string } };

export type HostWindowStack = {
  /** The file's agent; usable once the file's `before` has run. */
  agent: Agent;
  /** The devstack itself; its test controls are reached here. */
  backendUrl: () => string;
  /** With `behindNginx`: the nginx in front of the devstack, which the page's backend URL names. */
  nginx: () => Nginx;
  /** The host executable, with the file's web build embedded. */
  binary: () => string;
  /** A fresh home folder, removed after the file's tests. */
  newHome: () => Promise<string>;
  /** Starts the host and waits for its page; the caller ends it. */
  hostLoaded: (home: string, env?: NodeJS.ProcessEnv) => Promise<HostRun>;
  /** Starts openbox and then the host, and waits for the page; `stop` ends both. */
  hostUnderWindowManager: (home: string) => Promise<{ host: HostRun; stop: () => Promise<void> }>;
  /** Starts the host, waits for the page, runs `body` with it, then ends the host. */
  withHost: <T>(home: string, body: (host: HostRun) => Promise<T>, env?: NodeJS.ProcessEnv) => Promise<T>;
  /** Signs the demo owner in through the page's form, unless the shell already shows, and waits for the shell. */
  signInOnPage: () => Promise<void>;
  /** Signs the demo owner in through the agent and waits until the database is connected and downloaded. */
  signInSynced: () => Promise<void>;
  state: () => Promise<PageState>;
  control: <T = unknown>(path: string, body?: unknown) => Promise<T>;
  rows: <Row = Record<string, unknown>>(table: string) => Promise<Row[]>;
  /** A session from the backend's own sign-in, outside the window. */
  login: (account?: Account) => Promise<Login>;
};

/**
 * Registers the file's `before` and `after`; `name` keeps its web build apart from other files'.
 * The devstack starts with `seed` (the demo data unless given); with `behindNginx` the page reaches it
 * through Debian's nginx, started in that mode.
 */
export function useHostWindowStack(name: string, seed = 'demo', options: { behindNginx?: Partial<ProxyMode> } = {}): HostWindowStack {
  let started: Agent | undefined;
  let devstack: Service | undefined;
  let nginx: Nginx | undefined;
  let backendUrl = '';
  let binary = '';
  let restoreHostBuild: (() => Promise<void>) | undefined;
  let dataDir = '';
  const homes: string[] = [];
  const dist = join(repoRoot, 'e2e', '.dist', name);

  before(async () => {
    const backendPort = await freePort();
    backendUrl = `http://127.0.0.1:${backendPort}`;
    started = await startAgent(await freePort());
    dataDir = await mkdtemp(join(tmpdir(), `norvane-${name}-`));
    if (options.behindNginx) nginx = await startNginx(backendPort, options.behindNginx);
    [devstack] = await Promise.all([
      startDevstack(backendPort, dataDir, seed),
      buildWeb(nginx?.url ?? backendUrl, dist, { VITE_E2E_AGENT_URL: started.url }),
    ]);
    ({ binary, restore: restoreHostBuild } = await buildHost(dist));
  });

  after(async () => {
    await restoreHostBuild?.();
    await started?.close();
    await nginx?.stop();
    await devstack?.stop();
    for (const dir of [dataDir, dist, ...homes]) if (dir) await rm(dir, { recursive: true, force: true });
  });

  const theAgent = () => {
    if (!started) throw new Error('the agent has not started');
    return started;
  };

  // The tests hold this one object from the start; it answers with the agent of the file's `before`.
  const agent: Agent = {
    get url() {
      return theAgent().url;
    },
    get events() {
      return theAgent().events;
    },
    get pageErrors() {
      return theAgent().pageErrors;
    },
    send: <T = unknown>(command: string, args?: Record<string, unknown>, timeoutMs?: number) => theAgent().send<T>(command, args, timeoutMs),
    waitForEvent: (event, count, timeoutMs) => theAgent().waitForEvent(event, count, timeoutMs),
    close: () => theAgent().close(),
  };

  const startLoading = (home: string, env: NodeJS.ProcessEnv = {}) => {
    const loadedBefore = agent.events.filter((e) => e.name === 'loaded').length;
    const host = startHost(binary, home, env);
    const loaded = agent.waitForEvent('loaded', loadedBefore + 1, 60_000).catch((error: Error) => {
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
    if (!response.ok) throw new Error(`/__test/${path}: ${response.status} ${text}`);
    return (text ? JSON.parse(text) : null) as T;
  };

  return {
    agent,
    backendUrl: () => backendUrl,
    nginx: () => {
      if (!nginx) throw new Error('this file\'s stack has no nginx');
      return nginx;
    },
    binary: () => binary,
    newHome: async () => {
      const home = await mkdtemp(join(tmpdir(), 'norvane-home-'));
      homes.push(home);
      return home;
    },
    hostLoaded: async (home, env) => {
      const { host, loaded } = startLoading(home, env);
      await loaded.catch(async (error: Error) => {
        await host.stop();
        throw error;
      });
      return host;
    },
    hostUnderWindowManager: async (home) => {
      const windowManager = await startWindowManager();
      const { host, loaded } = startLoading(home);
      await loaded.catch(async (error: Error) => {
        await host.stop();
        await windowManager.stop();
        throw error;
      });
      return {
        host,
        stop: async () => {
          await host.stop();
          await windowManager.stop();
        },
      };
    },
    withHost: async (home, body, env) => {
      const { host, loaded } = startLoading(home, env);
      try {
        await loaded;
        return await body(host);
      } finally {
        await host.stop();
      }
    },
    signInOnPage: async () => {
      const shown = await until('the sign-in screen or the shell', async () => {
        const dom = await agent.send<{ signInShown: boolean; navigation: boolean }>('dom').catch(() => null);
        return dom && (dom.signInShown || dom.navigation) && dom;
      });
      if (!shown.navigation) await agent.send('submitSignIn', DEMO_OWNER);
      await until('the shell', async () => (await agent.send<{ navigation: boolean }>('dom').catch(() => null))?.navigation);
    },
    signInSynced: async () => {
      await agent.send('signIn', DEMO_OWNER);
      await until('the first download', async () => {
        const status = await agent.send<{ connected: boolean; hasSynced: boolean }>('syncStatus', {}, 120_000);
        return status.hasSynced && status.connected;
      }, 300_000);
    },
    state: () => agent.send<PageState>('state'),
    control,
    rows: <Row = Record<string, unknown>>(table: string) => control<Row[]>(`rows?table=${encodeURIComponent(table)}`),
    login: async (account = DEMO_OWNER) => {
      const response = await fetch(`${backendUrl}/api/desktop/login`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(account),
      });
      if (!response.ok) throw new Error(`sign-in at the backend: ${response.status}`);
      return (await response.json()) as Login;
    },
  };
}
