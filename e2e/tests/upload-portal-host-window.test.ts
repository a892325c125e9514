// Uploads inside the desktop host's window while a captive portal stands in front of the backend:
// its redirect to a sign-in page of its own is no acceptance. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useHostWindowStack } from '../lib/host-window-stack';
import type { WriteRecord } from '../lib/stack';
import { accepted, opsOf } from '../lib/uploads';
import { until } from '../lib/wait';

type SyncState = { connected: boolean; hasSynced: boolean; queued: number };

const { agent, signInSynced, newHome, withHost, control, rows } = useHostWindowStack('upload-portal');

describe('uploads behind a captive portal in the desktop host', () => {
  it('writes redirected to a portal\'s page for 20 s leave nothing and show no toast; once the backend answers, every edit arrives once, in order', async () => {
    await withHost(await newHome(), async () => {
      await signInSynced();
      await control('writes/clear', {});
      const titles = ['Портал 1', 'Портал 2', 'Портал 3'];
      let taskId = '';
      try {
        await control('fail-writes', { status: 302, answer: 'redirect', count: 1_000_000 });
        // Three edits, each its own transaction.
        for (const value of titles) taskId = await agent.send<string>('renameFirstTask', { value });
        await until('a write redirected', async () => (await control<WriteRecord[]>('writes')).some((w) => w.status === 302), 60_000);
        const watchedUntil = Date.now() + 20_000;
        while (Date.now() < watchedUntil) {
          assert.equal((await agent.send<SyncState>('syncStatus', {}, 120_000)).queued, 3, 'nothing left the queue');
          const toast = await agent.send<string | null>('text', { selector: '[data-sonner-toast]' });
          assert.ok(!toast?.includes('Не удалось синхронизировать'), `no upload-failure toast, got ${toast}`);
          await new Promise((resolve) => setTimeout(resolve, 1_000));
        }
      } finally {
        await control('fail-writes', { status: 503, count: 0 });
      }
      const writes = await until('every edit accepted', async () => {
        const all = await control<WriteRecord[]>('writes');
        return accepted(all).length >= 3 && all;
      }, 120_000);
      assert.deepEqual(
        accepted(writes).map((w) => opsOf(w)),
        titles.map((title) => [{ op: 'PATCH', table: 'Task', id: taskId, data: { title } }]),
      );
      // While redirected the first edit stayed first; nothing was applied.
      const redirected = writes.filter((w) => w.status === 302);
      assert.ok(redirected.length > 0 && redirected.every((w) => (opsOf(w)[0]?.data as { title?: string })?.title === titles[0]));
      assert.equal((await rows<{ id: string; title: string }>('Task')).find((task) => task.id === taskId)?.title, titles[2]);
      await until('the queue empty', async () => (await agent.send<SyncState>('syncStatus', {}, 120_000)).queued === 0);
      assert.equal(await agent.send('taskTitle', { key: taskId }), titles[2]);
    });
    assert.deepEqual(agent.pageErrors, []);
  });
});
