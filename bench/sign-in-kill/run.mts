// How often a desktop window killed 1 to 2 s after signing in asks for the sign-in again at the next
// start: the session's vault save runs beside the first download of the large seed, and a kill
// before it ends loses the session (an ordinary close waits for it). Also times the save in the
// window on its own, signed in and not killed.
//   run.sh [--rounds N]
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { it } from 'node:test';
import { pause } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { useHostWindowStack } from '../../e2e/lib/host-window-stack';
import { until } from '../../e2e/lib/wait';

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '6' } } });
const rounds = Number(options.rounds);
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();
const { agent, newHome, hostLoaded, withHost, state } = useHostWindowStack('bench-sign-in-kill', 'large');

type Dom = { signInShown: boolean; navigation: boolean };

it('kills after sign-in', { timeout: 3_600_000 }, async () => {
  let askedAgain = 0;
  const saves: number[] = [];
  for (let round = 0; round < rounds; round++) {
    const delayMs = 1_000 + Math.round((1_000 * round) / Math.max(rounds - 1, 1));
    const home = await newHome();
    const host = await hostLoaded(home);
    try {
      await until('the sign-in screen', async () => (await agent.send<Dom>('dom').catch(() => null))?.signInShown);
      await agent.send('submitSignIn', DEMO_OWNER);
      await until('the session user', async () => (await state()).user?.organizationId, 60_000);
      await pause(delayMs);
    } finally {
      await host.crash();
    }
    const shown = await withHost(home, () =>
      until('the sign-in screen or the shell', async () => {
        const dom = await agent.send<Dom>('dom').catch(() => null);
        return dom && (dom.signInShown || dom.navigation) && dom;
      }),
    );
    if (shown.signInShown) askedAgain++;
    console.log(`round ${round + 1}: killed ${delayMs} ms after the session was set; next start ${shown.signInShown ? 'asked for the sign-in' : 'signed in'} (load ${load()})`);
  }
  for (let round = 0; round < Math.min(rounds, 3); round++) {
    const home = await newHome();
    await withHost(home, async () => {
      await until('the sign-in screen', async () => (await agent.send<Dom>('dom').catch(() => null))?.signInShown);
      const started = Date.now();
      await agent.send('signIn', DEMO_OWNER);
      await agent.send('flush', {}, 120_000);
      saves.push(Date.now() - started);
    });
    console.log(`the session's sign-in and vault save with the first download beside it: ${saves.at(-1)} ms (load ${load()})`);
  }
  console.log(`asked for the sign-in again after ${askedAgain} of ${rounds} kills 1-2 s after signing in (load ${load()})`);
});
