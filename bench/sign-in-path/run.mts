// Where the way from a sign-in to the sync socket goes, in headless Chromium and in the desktop
// host's window, round by round on fresh profiles against the devstack's large seed: each step in ms
// from the sign-in call, as the page itself saw it, and the median of each engine.
//   run.sh [--rounds N] [--engine chromium|host]
import { cpus } from 'node:os';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { waitForHooks } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openPersistentApp, startStack } from '../../e2e/lib/stack';

type Steps = Record<string, number | string>;

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '3' }, engine: { type: 'string' } } });
const rounds = Number(options.rounds);
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();
const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor((list.length - 1) / 2)]!;

const stack = await startStack({ seed: 'large' });
const runs: Record<string, Steps[]> = { Chromium: [], window: [] };
console.log(`load at the start: ${load()} (${cpus().length} cores)`);
try {
  for (let round = 1; round <= rounds; round++) {
    if (options.engine !== 'host') {
      const app = await openPersistentApp(stack);
      try {
        await waitForHooks(app.page);
        const steps = await app.page.evaluate(
          ({ email, password }) => (window as any).norvaneE2E.signInTimeline(email, password) as Promise<Steps>,
          DEMO_OWNER,
        );
        runs.Chromium!.push(steps);
        console.log(`Chromium round ${round} (load ${load()}): ${JSON.stringify(steps)}`);
      } finally {
        await app.dispose();
      }
    }
    if (options.engine !== 'chromium' && process.env.DISPLAY) {
      const steps = await withBenchHost(stack.backendUrl, 'bench-sign-in-path', (agent) =>
        agent.send<Steps>('signInTimeline', DEMO_OWNER, 900_000),
      );
      runs.window!.push(steps);
      console.log(`window round ${round} (load ${load()}): ${JSON.stringify(steps)}`);
    }
  }
} finally {
  await stack.stop();
}
// Texts (the lock list) are in the rounds' lines only.
const names = [...new Set(Object.values(runs).flat().flatMap((steps) => Object.keys(steps).filter((name) => typeof steps[name] === 'number')))];
const time = (steps: Steps, name: string) => (typeof steps[name] === 'number' ? steps[name] : -1);
const byTime = (name: string) => median(Object.values(runs).flat().map((steps) => time(steps, name)));
names.sort((a, b) => byTime(a) - byTime(b));
console.log(`\nmedians in ms from the sign-in call (${rounds} rounds)\n${'step'.padEnd(36)}${'Chromium'.padStart(10)}${'window'.padStart(10)}`);
for (const name of names) {
  const cell = (list: Steps[]) => (list.length > 0 ? String(median(list.map((steps) => time(steps, name)))) : '-').padStart(10);
  console.log(`${name.padEnd(36)}${cell(runs.Chromium!)}${cell(runs.window!)}`);
}
console.log(`load at the end: ${load()}`);
