// The desktop window's drain alone, on the devstack's large seed: sign in, then rounds of N offline
// edits drained after reconnecting, each with what the drain did per edit (the database's reads and
// writes, write requests, main-thread stalls). A round per --style adds that style sheet to the page
// for its drain, so a part of the page's drawing can be set against the plain page in one window.
//   npx tsx ../bench/web-sync/drain-probe.mts [--edits=N] [--rounds=N] [--copy] ['--style=CSS' ...]
// (from e2e/, under xvfb-run); --copy first makes the local copy that bench/web-sync's whole run makes.
import { readFileSync } from 'node:fs';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { startStack } from '../../e2e/lib/stack';
import { waitForAcceptedWrites } from './drain-wait.mts';

type LockUse = { reads: number; readMs: number; writes: number; writeMs: number };
type DrainUse = { locks: LockUse; requests: number; requestMs: number; stalls: number; stallMs: number };

const args = process.argv.slice(2);
const option = (name: string) => args.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3);
const edits = Number(option('edits') ?? 200);
const rounds = Number(option('rounds') ?? 2);
const styles = args.filter((a) => a.startsWith('--style=')).map((a) => a.slice(8));
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const stack = await startStack({ seed: 'large' });
try {
  await withBenchHost(stack.backendUrl, 'bench-host', async (agent) => {
    await agent.send('signIn', DEMO_OWNER);
    while (!(await agent.send<{ hasSynced: boolean }>('status')).hasSynced) await pause(200);
    if (args.includes('--copy')) await agent.send('benchLocalCopy', {}, 900_000);
    const drain = async (label: string) => {
      await stack.control('sync', { cut: true });
      await stack.control('backend', { down: true });
      await stack.control('writes/clear', {});
      const editMs = await agent.send<number>('benchEdits', { count: edits }, 900_000);
      await agent.send('startDrainProbe', {});
      await stack.control('backend', { down: false });
      await stack.control('sync', { cut: false });
      const firstAt = await waitForAcceptedWrites(stack, edits, Date.now(), 900_000);
      const ms = (Date.now() - firstAt) / edits;
      const { locks, requests, requestMs, stalls, stallMs } = await agent.send<DrainUse>('stopDrainProbe', {});
      console.log(
        `${label}: edit ${(editMs / edits).toFixed(1)} ms; drain ${ms.toFixed(1)} ms an edit (${(1000 / ms).toFixed(1)} /s); ` +
          `per edit ${(locks.reads / edits).toFixed(2)} reads of ${(locks.readMs / Math.max(locks.reads, 1)).toFixed(1)} ms, ` +
          `${(locks.writes / edits).toFixed(2)} writes of ${(locks.writeMs / Math.max(locks.writes, 1)).toFixed(1)} ms, ` +
          `requests of ${(requestMs / Math.max(requests, 1)).toFixed(1)} ms, main thread stalled ${(stallMs / edits).toFixed(1)} ms (${stalls} stalls); load ${load()}`,
      );
      // The last echoes come down before the next round goes offline.
      await pause(3_000);
    };
    for (let round = 1; round <= rounds; round++) {
      await drain(`round ${round}, plain`);
      for (const style of styles) {
        await agent.send('addStyle', { value: style });
        await drain(`round ${round}, ${style}`);
        await agent.send('addStyle', { value: '' });
      }
    }
  });
} finally {
  await stack.stop();
}
