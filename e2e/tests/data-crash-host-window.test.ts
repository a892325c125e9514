// Crash safety of the database files inside the desktop host's window (WebKitGTK): the host and
// every process of its web view killed during large write transactions at several moments, then
// started again. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { CRASH_MOMENTS, crashCheckProblems, crashWrites, pause, type CrashCheck } from '../lib/app';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

const { agent, newHome, hostLoaded, withHost } = useHostWindowStack('host-crash');

describe('database files through crashes of the desktop host', () => {
  it('keeps large write transactions whole through crashes of the host at several moments, and writes on after each', async () => {
    const home = await newHome();
    for (const moment of CRASH_MOMENTS) {
      const host = await hostLoaded(home);
      let committed = 0;
      try {
        const { cacheKib, synchronous, commits } = crashWrites(moment);
        const writes = { ...(cacheKib === null ? {} : { count: cacheKib }), ...(synchronous ? { synchronous } : {}), ...(commits === null ? {} : { commits }) };
        const { from } = await agent.send<{ from: number }>('startCrashWrites', writes, 120_000);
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
