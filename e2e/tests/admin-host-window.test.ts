// The settings' rebuild inside the desktop host's window (WebKitGTK's own IndexedDB storage): the local
// copy is cleared, an unsent edit with it, and the data can be read again once downloaded. Run under xvfb-run.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

type SyncState = { connected: boolean; hasSynced: boolean; counts: Record<string, number>; queued: number };

const { agent, newHome, hostLoaded, signInOnPage, control } = useHostWindowStack('admin-host');

describe('settings in the desktop host', () => {
  it('rebuilds the local database and reads the data again', async () => {
    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      // A busy page may answer a poll late; a poll without an answer is simply tried again.
      const status = () => agent.send<SyncState>('syncStatus', {}, 60_000).catch(() => null);
      const synced = await until('the first download', async () => {
        const state = await status();
        return state?.connected && state.hasSynced && state.counts.Task > 0 && state;
      }, 180_000);

      // An edit that the backend refuses stays queued until the rebuild drops it.
      await control('fail-writes', { status: 500, count: 1000 });
      await agent.send('renameFirstTask', { value: 'Неотправленная правка' });
      await until('the queued edit', async () => (await status())?.queued === 1, 120_000);

      await until('the settings tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="settings"]' }));
      await until('the rebuild button', async () => agent.send<boolean>('click', { selector: 'button[data-action="rebuild"]' }));
      await until('the confirmation', async () => agent.send<boolean>('click', { selector: '[data-slot="confirm-dialog"] button[data-variant="destructive"]' }));
      await until('the local copy cleared', async () => (await status())?.queued === 0, 120_000);
      await control('fail-writes', { status: 500, count: 0 });

      const rebuilt = await until('the data downloaded again', async () => {
        const state = await status();
        return state?.connected && state.hasSynced && state.counts.Task === synced.counts.Task && state;
      }, 120_000);
      assert.deepEqual(rebuilt.counts, synced.counts, 'every table filled again');
      assert.equal(rebuilt.queued, 0);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
