// Uploads from the desktop host's window behind Debian's nginx with its shipped body limit: its 413
// page carries no CORS headers, so the page sees a network error, yet a large import and the edits
// after it all arrive. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useHostWindowStack } from '../lib/host-window-stack';
import { SHIPPED } from '../lib/nginx';
import type { WriteRecord } from '../lib/stack';
import { accepted, opsOf } from '../lib/uploads';
import { until } from '../lib/wait';

type SyncState = { queued: number };

const { agent, signInSynced, newHome, withHost, control, nginx } = useHostWindowStack('upload-nginx', 'demo', { behindNginx: SHIPPED });

describe('uploads behind nginx in the desktop host', () => {
  it('a 20,000-row import through the contacts dialog under client_max_body_size 1m, then two edits: every row once and in order, the edits after them, no toast', async () => {
    await withHost(await newHome(), async () => {
      await signInSynced();
      await control('writes/clear', {});
      const rows = 20_000;
      // Through the contacts tab's import dialog, the file chosen as a user would.
      await until('the contacts tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="contacts"]' }));
      await until('the import dialog', async () => agent.send<boolean>('click', { selector: 'main [data-screen="contacts"] button[title="Импорт из CSV"]' }));
      const dialog = '[data-slot="csv-import-dialog"]';
      await until('the file input', async () => (await agent.send<number>('countSelector', { selector: `${dialog} input[type="file"]` })) === 1);
      const file = Array.from({ length: rows }, (_, i) => `Имя ${i},Импортова,w${i}@import.test`).join('\n');
      await agent.send('chooseFile', { selector: `${dialog} input[type="file"]`, key: 'proxy.csv', value: `Имя,Фамилия,Email\n${file}\n` }, 120_000);
      await until('the file read', async () => (await agent.send<string | null>('text', { selector: dialog }))?.includes(`Файл: proxy.csv · строк: ${rows}`), 120_000);
      assert.equal(await agent.send<boolean>('click', { selector: `${dialog} [data-slot="dialog-footer"] button:last-of-type` }), true);
      await until('the import done', async () => (await agent.send<string | null>('text', { selector: '[data-sonner-toast]' }))?.includes(`Импортировано: ${rows}`), 300_000);
      const titles = ['После импорта 1', 'После импорта 2'];
      let taskId = '';
      for (const value of titles) taskId = await agent.send<string>('renameFirstTask', { value });

      const writes = await until('every row and edit accepted', async () => {
        const all = await control<WriteRecord[]>('writes');
        return accepted(all).reduce((sum, w) => sum + opsOf(w).length, 0) >= rows + titles.length && all;
      }, 600_000);
      const imported = Array.from({ length: rows }, (_, i) => `w${i}@import.test`);
      const sent = accepted(writes).flatMap((w) => opsOf(w).map((op) => (op.table === 'Contact' ? String((op.data as { email?: string }).email) : op.id)));
      assert.deepEqual(sent, [...imported, taskId, taskId]);
      assert.deepEqual(accepted(writes).slice(-2).map((w) => opsOf(w).map((op) => op.data)), titles.map((title) => [{ title }]));
      assert.ok((await nginx().writes()).some((w) => w.status === 413), 'nginx refused parts over its limit');
      await until('the queue empty', async () => (await agent.send<SyncState>('syncStatus', {}, 120_000)).queued === 0, 120_000);
      const toast = await agent.send<string | null>('text', { selector: '[data-sonner-toast]' });
      assert.ok(!toast?.includes('Не удалось синхронизировать') && !toast?.includes('Сервер'), `no upload-failure toast, got ${toast}`);
    });
    assert.deepEqual(agent.pageErrors, []);
  });
});
