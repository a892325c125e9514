// Start-up figures of the web application in headless Chromium against the devstack:
//  1. cold start (fresh profile) to the sign-in screen's first painted frame (noted by the page),
//     from the start of navigation;
//  2. signed in: from pressing "Войти" to the shell's first painted frame, and a reload of a
//     signed-in profile up to the sign-in screen again (the browser keeps no session);
//  3. sign-in press to the connected sync stream, and a reload up to the first readable local row;
//  4. the production bundle's size, uncompressed and compressed (gzip and brotli).
import { readdir, readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import type { Page } from 'playwright-core';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { repoRoot, startStack } from '../../e2e/lib/stack';
import { SHELL_PAINTED, SIGN_IN_PAINTED } from '../../web/ui/kit/paint-marks';

const RUNS = 5;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const mb = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(2)} MB`;

async function files(dir: string): Promise<string[]> {
  const entries = await readdir(dir, { withFileTypes: true });
  const nested = await Promise.all(entries.map((e) => (e.isDirectory() ? files(join(dir, e.name)) : Promise.resolve([join(dir, e.name)]))));
  return nested.flat();
}

/** The moment (ms since navigation start) the page noted a screen's first painted frame. */
async function markedAt(page: Page, mark: string): Promise<number> {
  await page.waitForFunction((name) => performance.getEntriesByName(name, 'mark').length > 0, mark);
  return page.evaluate((name) => performance.getEntriesByName(name, 'mark')[0].startTime, mark);
}

const stack = await startStack();
try {
  const toSignIn: number[] = [];
  const toShell: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const context = await stack.browser.newContext({ locale: 'ru-RU' });
    const page = await context.newPage();
    await page.goto(stack.appUrl);
    toSignIn.push(await markedAt(page, SIGN_IN_PAINTED));

    await page.getByLabel('Почта').fill(DEMO_OWNER.email);
    await page.getByLabel('Пароль').fill(DEMO_OWNER.password);
    const pressed = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти' }).click();
    toShell.push((await markedAt(page, SHELL_PAINTED)) - pressed);
    await context.close();
  }

  // The organisation's database: sign-in to a connected sync stream in a fresh profile, then a
  // reload of that signed-in profile up to the first readable local row.
  const toConnected: number[] = [];
  const toRows: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const context = await stack.browser.newContext({ locale: 'ru-RU' });
    const page = await context.newPage();
    await page.goto(stack.appUrl);
    await page.locator('#login-email').waitFor();
    await page.waitForFunction(() => 'norvaneE2E' in window);
    await page.getByLabel('Почта').fill(DEMO_OWNER.email);
    await page.getByLabel('Пароль').fill(DEMO_OWNER.password);
    const pressed = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти' }).click();
    const connectedAt = await page.waitForFunction(
      () => {
        const hooks = (window as unknown as { norvaneE2E: any }).norvaneE2E;
        if (!hooks.getToken()) return false;
        return hooks.getDatabase(hooks.getUser()?.organizationId ?? null).currentStatus.connected ? performance.now() : false;
      },
      undefined,
      { polling: 10 },
    );
    toConnected.push((await connectedAt.jsonValue()) - pressed);
    const orgId = await page.evaluate(async () => {
      const hooks = (window as unknown as { norvaneE2E: any }).norvaneE2E;
      const user = hooks.getUser();
      await hooks.getDatabase(user.organizationId).waitForFirstSync();
      return user.organizationId as string;
    });
    // The browser keeps no session over a reload: the organisation's database is read directly.
    await page.reload();
    const readableAt = await page.waitForFunction(
      async (org) => {
        const hooks = (window as unknown as { norvaneE2E?: any }).norvaneE2E;
        if (!hooks) return false;
        const row = await hooks.getDatabase(org).get('SELECT count(*) AS n FROM "Task"');
        return row.n > 0 ? performance.now() : false;
      },
      orgId,
      { polling: 10 },
    );
    toRows.push(await readableAt.jsonValue());
    await context.close();
  }

  const dist = join(repoRoot, 'e2e', '.dist', new URL(stack.backendUrl).port);
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const file of await files(dist)) {
    const body = await readFile(file);
    raw += (await stat(file)).size;
    gzip += gzipSync(body, { level: 9 }).length;
    brotli += brotliCompressSync(body).length;
  }

  console.log(`web-start (Chromium, ${RUNS} runs, medians)`);
  console.log(`  cold start to the sign-in screen: ${ms(median(toSignIn))} (min ${ms(Math.min(...toSignIn))}, max ${ms(Math.max(...toSignIn))})`);
  console.log(`  sign-in press to the shell's first paint: ${ms(median(toShell))} (min ${ms(Math.min(...toShell))}, max ${ms(Math.max(...toShell))})`);
  console.log(`  sign-in press to the sync stream connected: ${ms(median(toConnected))} (min ${ms(Math.min(...toConnected))}, max ${ms(Math.max(...toConnected))})`);
  console.log(`  signed-in reload, navigation to local rows readable: ${ms(median(toRows))} (min ${ms(Math.min(...toRows))}, max ${ms(Math.max(...toRows))})`);
  console.log(`  bundle: ${mb(raw)} uncompressed, ${mb(gzip)} gzip, ${mb(brotli)} brotli (target: about 3.2 MB compressed)`);
} finally {
  await stack.stop();
}
