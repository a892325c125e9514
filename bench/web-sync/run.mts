// Sync benchmark against the devstack's large seed, in headless Chromium and in the desktop host:
//  1. time from sign-in to hasSynced in a fresh database, against the same rows inserted locally
//     in one transaction in the same page (ratio);
//  2. 1,000 offline single-row edits drained after reconnecting (edits per second).
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openApp, signIn, startStack, type Stack } from '../../e2e/lib/stack';

const EDITS = 1_000;

type Page = {
  signInAndSync: () => Promise<number>;
  localCopy: () => Promise<{ rowCount: number; insertMs: number }>;
  edits: (count: number) => Promise<number>;
};

async function measure(name: string, stack: Stack, page: Page): Promise<void> {
  const syncMs = await page.signInAndSync();
  const local = await page.localCopy();
  await stack.control('sync', { cut: true });
  await stack.control('backend', { down: true });
  await stack.control('writes/clear', {});
  const editMs = await page.edits(EDITS);
  const back = Date.now();
  await stack.control('backend', { down: false });
  await stack.control('sync', { cut: false });
  let firstAt = 0;
  for (;;) {
    const accepted = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300).length;
    if (accepted > 0 && firstAt === 0) firstAt = Date.now();
    if (accepted >= EDITS) break;
    if (Date.now() - back > 900_000) throw new Error(`${name}: only ${accepted} edits drained`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const drained = Date.now();
  const perSecond = (ms: number) => (EDITS / (ms / 1000)).toFixed(1);
  console.log(`== ${name}`);
  console.log(`rows downloaded:                 ${local.rowCount}`);
  console.log(`sign-in to hasSynced:            ${syncMs} ms`);
  console.log(`same rows inserted locally:      ${Math.round(local.insertMs)} ms (one transaction)`);
  console.log(`ratio download / local insert:   ${(syncMs / local.insertMs).toFixed(2)}`);
  console.log(`${EDITS} offline edits written:     ${Math.round(editMs)} ms (${perSecond(editMs)} edits/s)`);
  console.log(`reconnect to first upload:       ${firstAt - back} ms`);
  console.log(`drained after reconnect:         ${drained - back} ms (${perSecond(drained - back)} edits/s)`);
  console.log(`drained from the first upload:   ${drained - firstAt} ms (${perSecond(drained - firstAt)} edits/s)`);
}

const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 100));
};

const stack = await startStack({ seed: 'large' });
try {
  const app = await openApp(stack);
  await waitForHooks(app.page);
  await measure('Chromium', stack, {
    signInAndSync: async () => {
      const started = Date.now();
      await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
      await waitForSynced(app.page, 900_000);
      return Date.now() - started;
    },
    localCopy: () => app.page.evaluate(() => (window as any).norvaneE2E.benchLocalCopy()),
    edits: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchEdits(n), count),
  });
  app.assertNoPageErrors();
  await app.context.close();

  if (process.env.DISPLAY) {
    await stack.control('reset', { seed: 'large' });
    await withBenchHost(stack.backendUrl, 'bench-host', (agent) =>
      measure('desktop host (WebKitGTK)', stack, {
        signInAndSync: async () => {
          const started = Date.now();
          await agent.send('signIn', DEMO_OWNER);
          await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
          return Date.now() - started;
        },
        localCopy: () => agent.send('benchLocalCopy', {}, 900_000),
        edits: (count) => agent.send<number>('benchEdits', { count }, 900_000),
      }),
    );
  } else {
    console.log('no display: the desktop host part is skipped (run under xvfb-run)');
  }
} finally {
  await stack.stop();
}
