// Where the way from a sign-in to the sync socket goes, in headless Chromium and in the desktop
// host's window, round by round on fresh profiles against the devstack's large seed: each step in ms
// from the sign-in call, as the page itself saw it, and the median of each engine. With --line-bytes
// (a list such as 4194304,1048576) each round runs once per bound of the sync stream's data lines.
//   run.sh [--rounds N] [--engine chromium|host] [--line-bytes N,N...]
import { cpus } from 'node:os';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { waitForHooks } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openPersistentApp, startStack } from '../../e2e/lib/stack';

type Steps = Record<string, number | string>;

const { values: options } = parseArgs({
  options: { rounds: { type: 'string', default: '3' }, engine: { type: 'string' }, 'line-bytes': { type: 'string', default: '0' } },
});
// 0: the devstack's own bound.
const lineBounds = options['line-bytes'].split(',').map(Number);
const rounds = Number(options.rounds);
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();
const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor((list.length - 1) / 2)]!;

const stack = await startStack({ seed: 'large' });
const runs = new Map<string, Steps[]>();
const note = (engine: string, steps: Steps) => runs.set(engine, [...(runs.get(engine) ?? []), steps]);
console.log(`load at the start: ${load()} (${cpus().length} cores)`);
try {
  for (let round = 1; round <= rounds; round++) {
    for (const bytes of lineBounds) {
      await stack.control('line-bytes', { bytes });
      const lines = bytes > 0 ? `, lines ≤ ${bytes / 1024} KiB` : '';
      if (options.engine !== 'host') {
        const app = await openPersistentApp(stack);
        try {
          await waitForHooks(app.page);
          const steps = await app.page.evaluate(
            ({ email, password }) => (window as any).norvaneE2E.signInTimeline(email, password) as Promise<Steps>,
            DEMO_OWNER,
          );
          note(`Chromium${lines}`, steps);
          console.log(`Chromium${lines} round ${round} (load ${load()}): ${JSON.stringify(steps)}`);
        } finally {
          await app.dispose();
        }
      }
      if (options.engine !== 'chromium' && process.env.DISPLAY) {
        const steps = await withBenchHost(stack.backendUrl, 'bench-sign-in-path', (agent) =>
          agent.send<Steps>('signInTimeline', DEMO_OWNER, 900_000),
        );
        note(`window${lines}`, steps);
        console.log(`window${lines} round ${round} (load ${load()}): ${JSON.stringify(steps)}`);
      }
    }
  }
} finally {
  await stack.stop();
}
// Texts (the lock list) are in the rounds' lines only.
const all = [...runs.values()].flat();
const names = [...new Set(all.flatMap((steps) => Object.keys(steps).filter((name) => typeof steps[name] === 'number')))];
const time = (steps: Steps, name: string) => (typeof steps[name] === 'number' ? steps[name] : -1);
const byTime = (name: string) => median(all.map((steps) => time(steps, name)));
names.sort((a, b) => byTime(a) - byTime(b));
console.log(`\nmedians in ms from the sign-in call (${rounds} rounds)`);
for (const [engine, list] of runs) {
  console.log(`  ${engine}`);
  for (const name of names) console.log(`    ${name.padEnd(40)}${String(median(list.map((steps) => time(steps, name)))).padStart(8)}`);
}
console.log(`load at the end: ${load()}`);
