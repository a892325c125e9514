// A lead converted into a deal inside the desktop host's window while the sync service and the
// backend are unreachable: the conversion is kept locally and reaches the backend as one transaction
// once they are back. A CSV file with a huge header is refused there without the web process growing.
// Run under xvfb-run.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { webProcessRss } from '../lib/host';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

type SyncState = { connected: boolean; hasSynced: boolean; counts: Record<string, number>; queued: number };
type Op = { op: string; table: string; id: string; data?: Record<string, unknown> };

const { agent, newHome, hostLoaded, signInOnPage, control, rows } = useHostWindowStack('leads-host');

// Counting every table waits for the download's writes, which take a while on a busy machine.
const syncStatus = () => agent.send<SyncState>('syncStatus', {}, 120_000).catch(() => null);

describe('leads in the desktop host', () => {
  it('converts a lead offline and uploads the conversion as one transaction after reconnecting', async () => {
    const leads = await rows('Lead');
    const lead = leads
      .filter((row) => row.status === 'NEW')
      .sort((a, b) => String(b.createdAt).localeCompare(String(a.createdAt)))[0];
    assert.ok(lead, 'the demo has a new lead');

    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      const synced = await until('the first download', async () => {
        const state = await syncStatus();
        return state?.hasSynced && state.connected && state;
      });
      await until('the leads tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="leads"]' }));

      await control('sync', { cut: true });
      await control('backend', { down: true });
      await until('offline', async () => (await syncStatus())?.connected === false);
      await control('writes/clear', {});

      const convert = { selector: `[data-lead-id="${lead.id}"] button[aria-label="Конвертировать в сделку"]` };
      await until('the conversion button', async () => agent.send<boolean>('click', convert));
      const offline = await until('the conversion kept locally', async () => {
        const state = await syncStatus();
        return state && state.counts.Deal === synced.counts.Deal + 1 && state.queued >= 3 && state;
      });
      assert.equal(offline.connected, false);
      assert.equal(offline.counts.DealActivity, synced.counts.DealActivity + 1);
      await until('the row offers the deal', async () =>
        agent.send<boolean>('click', { selector: `[data-lead-id="${lead.id}"] button[title="Открыть связанную сделку"]` }),
      );
      await until('the deals tab', async () => (await agent.send<{ tab: string | null }>('dom')).tab === 'deals');

      await control('backend', { down: false });
      await control('sync', { cut: false });
      const writes = await until('the conversion at the backend', async () => {
        const records = await control<{ status: number; body: { ops?: Op[]; batch?: Op[] } }[]>('writes');
        const accepted = records.filter((record) => record.status === 200).map((record) => record.body.ops ?? record.body.batch ?? []);
        return accepted.some((ops) => ops.some((op) => op.table === 'Lead' && op.id === lead.id)) && accepted;
      });
      const [ops] = writes.filter((batch) => batch.some((op) => op.table === 'Lead'));
      const tables = ops.map((op) => `${op.op} ${op.table}`);
      assert.deepEqual(tables.filter((entry) => entry !== 'PUT Contact'), ['PUT Deal', 'PATCH Lead', 'PUT DealActivity'], 'one transaction');
      const deal = ops.find((op) => op.table === 'Deal');
      assert.equal(ops.find((op) => op.table === 'Lead')?.data?.convertedDealId, deal?.id);
      assert.equal(ops.find((op) => op.table === 'DealActivity')?.data?.dealId, deal?.id);
      await until('the deal stored by the backend', async () =>
        (await rows('Deal')).some((row) => row.id === deal?.id),
      );
      await until('the queue emptied', async () => (await syncStatus())?.queued === 0);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
  // Before the dialog had bounds, a 20,000-column header grew the web process to all of the
  // machine's memory. With them it stays far below this bound.
  const WEB_PROCESS_RSS_BOUND = 1.5 * 1024 ** 3;

  it('refuses a CSV header of 20,000 columns at once, with the web process below 1.5 GiB', async (t) => {
    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      await until('the contacts tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="contacts"]' }));
      await until('the import dialog', async () => agent.send<boolean>('click', { selector: 'main [data-screen="contacts"] button[title="Импорт из CSV"]' }));
      const input = '[data-slot="csv-import-dialog"] input[type="file"]';
      await until('the file input', async () => (await agent.send<number>('countSelector', { selector: input })) === 1);

      const header = Array.from({ length: 20_000 }, (_, i) => `Поле ${i}`).join(',');
      assert.equal(await agent.send<boolean>('chooseFile', { selector: input, key: 'wide.csv', value: `${header}\nИван\n` }), true);
      let peak = 0;
      await until('the refusal', async () => {
        peak = Math.max(peak, ...(await webProcessRss(host.child.pid ?? 0)));
        const toast = await agent.send<string | null>('text', { selector: '[data-sonner-toast]' });
        return toast?.includes('В заголовке больше 200 колонок: оставьте в файле только нужные');
      });
      assert.equal(await agent.send<number>('countSelector', { selector: '[data-slot="csv-import-dialog"] [data-slot="select-trigger"]' }), 0);
      peak = Math.max(peak, ...(await webProcessRss(host.child.pid ?? 0)));
      assert.ok(peak > 0, 'the web process was found');
      t.diagnostic(`web process peak: ${(peak / 1024 ** 2).toFixed(0)} MiB`);
      assert.ok(peak < WEB_PROCESS_RSS_BOUND, `the web process held ${(peak / 1024 ** 2).toFixed(0)} MiB`);

      // The dialog still takes a good file.
      await agent.send('chooseFile', { selector: input, key: 'ok.csv', value: 'Имя,Фамилия\nИван,Петров\n' });
      await until('the good file read', async () =>
        (await agent.send<string | null>('text', { selector: '[data-slot="csv-import-dialog"]' }))?.includes('Файл: ok.csv · строк: 1'),
      );
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
