import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { startNginx, type Nginx, type ProxyMode } from './nginx';
import { freePort, run, startService, type Service } from './processes';
import { serveStatic } from './static-server';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

export type WriteRecord = { seq: number; userId: string; organizationId: string; status: number; body: unknown };

export type Stack = {
  /** The devstack itself; its test controls are reached here. */
  backendUrl: string;
  /** With `behindNginx`: the nginx in front of the devstack, which the page's backend URL names. */
  nginx?: Nginx;
  appUrl: string;
  browser: Browser;
  control: (path: string, body?: unknown) => Promise<unknown>;
  writes: () => Promise<WriteRecord[]>;
  rows: (table: string) => Promise<Record<string, unknown>[]>;
  stop: () => Promise<void>;
};

/** Builds the web application for a backend URL, with the test handles switched on. */
export async function buildWeb(backendUrl: string, outDir: string, extraEnv: NodeJS.ProcessEnv = {}): Promise<void> {
  await run('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: join(repoRoot, 'web'),
    env: {
      VITE_BACKEND_BASE_URL: backendUrl,
      VITE_SYNC_SERVICE_URL: `${backendUrl}/powersync`,
      VITE_VAULT_PASSWORD: 'norvane-e2e-vault-pass-1',
      VITE_E2E_HOOKS: '1',
      ...extraEnv,
    },
  });
}

export async function startDevstack(port: number, dataDir: string, seed = 'demo'): Promise<Service> {
  return startService(
    'npm',
    ['--prefix', process.env.NORVANE_DEVSTACK_DIR ?? join(repoRoot, 'devstack'), 'run', '--silent', 'devstack', '--', '--port', String(port), '--seed', seed, '--test', '--data', dataDir],
    { cwd: repoRoot, readyLine: /devstack listening on http:\/\/127\.0\.0\.1:\d+/ },
  );
}

/** `behindNginx`: the page reaches the devstack through Debian's nginx, started in that mode. */
export async function startStack(options: { seed?: string; behindNginx?: Partial<ProxyMode> } = {}): Promise<Stack> {
  const backendPort = await freePort();
  const backendUrl = `http://127.0.0.1:${backendPort}`;
  const dataDir = await mkdtemp(join(tmpdir(), 'norvane-e2e-'));
  const dist = join(repoRoot, 'e2e', '.dist', String(backendPort));
  const nginx = options.behindNginx ? await startNginx(backendPort, options.behindNginx) : undefined;
  const [devstack] = await Promise.all([startDevstack(backendPort, dataDir, options.seed), buildWeb(nginx?.url ?? backendUrl, dist)]).catch(async (error: unknown) => {
    await nginx?.stop();
    throw error;
  });
  const web = await serveStatic(dist, await freePort());
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });

  const control = async (path: string, body?: unknown) => {
    const response = await fetch(`${backendUrl}/__test/${path}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`/__test/${path}: ${response.status} ${await response.text()}`);
    const text = await response.text();
    return text ? (JSON.parse(text) as unknown) : null;
  };

  return {
    backendUrl,
    nginx,
    appUrl: web.url,
    browser,
    control,
    writes: async () => (await control('writes')) as WriteRecord[],
    rows: async (table) => (await control(`rows?table=${encodeURIComponent(table)}`)) as Record<string, unknown>[],
    stop: async () => {
      await browser.close().catch(() => undefined);
      await web.close();
      await nginx?.stop();
      await devstack.stop();
      await rm(dataDir, { recursive: true, force: true });
      await rm(dist, { recursive: true, force: true });
    },
  };
}

export type AppPage = {
  context: BrowserContext;
  page: Page;
  errors: string[];
  assertNoPageErrors: () => void;
  /** Every toast shown since the page loaded, as "title|description". */
  toasts: () => Promise<string[]>;
};

// Toasts vanish after a few seconds, so the page records each one as it appears.
export function recordToasts() {
  const seen: string[] = [];
  (window as unknown as { e2eToasts: string[] }).e2eToasts = seen;
  const recorded = new WeakSet<Element>();
  new MutationObserver(() => {
    for (const toast of document.querySelectorAll('[data-sonner-toast]')) {
      const title = toast.querySelector('[data-title]')?.textContent ?? '';
      if (recorded.has(toast) || title === '') continue;
      recorded.add(toast);
      seen.push(`${title}|${toast.querySelector('[data-description]')?.textContent ?? ''}`);
    }
  }).observe(document, { childList: true, subtree: true });
}

/** The application opened on a page of `context`, with its uncaught errors and toasts collected. */
export async function openAppOn(stack: Stack, context: BrowserContext, page: Page): Promise<AppPage> {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error.stack ?? error)));
  await context.addInitScript(recordToasts);
  await page.goto(stack.appUrl);
  return {
    context,
    page,
    errors,
    toasts: () => page.evaluate(() => [...(window as unknown as { e2eToasts: string[] }).e2eToasts]),
    assertNoPageErrors: () => {
      if (errors.length > 0) throw new Error(`the page reported uncaught errors:\n${errors.join('\n')}`);
    },
  };
}

/** A fresh profile (own IndexedDB and local storage) on the application; page errors are collected. */
export async function openApp(stack: Stack): Promise<AppPage> {
  const context = await stack.browser.newContext();
  return openAppOn(stack, context, await context.newPage());
}

/**
 * A profile on disk, in a browser of its own: an in-memory profile has too little storage for an
 * import of 100,000 rows and their download. `dispose` closes it and removes the profile.
 */
export async function openPersistentApp(stack: Stack): Promise<AppPage & { profile: string; dispose: () => Promise<void> }> {
  const profile = await mkdtemp(join(tmpdir(), 'norvane-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  const app = await openAppOn(stack, context, context.pages()[0] ?? (await context.newPage()));
  return {
    ...app,
    profile,
    dispose: async () => {
      await context.close().catch(() => undefined);
      await rm(profile, { recursive: true, force: true });
    },
  };
}

export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await page.getByLabel('Почта').fill(email);
  await page.getByLabel('Пароль').fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
}
