// Closing the desktop window while a part of a large upload is in flight (WebKitGTK, the host's real
// close): the close waits for the part's answer, and for its record when that ends after the first
// 5 s, so the next start sends nothing the backend already applied, and a colleague's edit of those
// rows meanwhile stays. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { DEMO_OWNER } from '../lib/demo';
import { useHostWindowStack } from '../lib/host-window-stack';
import type { WriteRecord } from '../lib/stack';
import { accepted, opsOf } from '../lib/uploads';
import { until } from '../lib/wait';

const { agent, newHome, hostLoaded, withHost, state, control, rows } = useHostWindowStack('host-upload-close');

type Status = { connected: boolean; hasSynced: boolean; uploading: boolean; writeInFlight: boolean };

const IMPORTED = 20_000;
// One part at the write endpoint's bound on operations: recording it takes the page a second or two.
const ONE_PART = 10_000;

/** How many times the backend accepted each row id. */
function acceptedTimes(writes: WriteRecord[]): Map<string, number> {
  const times = new Map<string, number>();
  for (const op of accepted(writes).flatMap(opsOf)) times.set(op.id, (times.get(op.id) ?? 0) + 1);
  return times;
}

describe('closing the desktop window with an upload in flight', () => {
  it('an ordinary close waits for the part in flight: after the next start nothing is applied twice and a colleague\'s edit of that part stays', async () => {
    const home = await newHome();
    const key = 'close-import';
    const host = await hostLoaded(home);
    try {
      await agent.send('signIn', DEMO_OWNER);
      await until('the session user', async () => (await state()).user?.organizationId);
      await agent.send('flush');
      await until('the first download', async () => {
        const status = await agent.send<Status>('status');
        return status.connected && status.hasSynced;
      }, 120_000);
      await control('writes/clear', {});
      // The backend holds the import's first part until the window has been asked to close, so the close meets it in flight.
      await control('delay', { ms: 120_000 });
      assert.equal(await agent.send<number>('importContacts', { count: IMPORTED, key }, 120_000), IMPORTED);
      await until('a part of the import in flight', async () => (await agent.send<Status>('status')).writeInFlight, 60_000);
      const stopping = host.stop();
      await until('the close waiting for it', async () => host.output().includes('window close: waiting for the write in flight'), 60_000);
      await control('delay', { ms: 0, release: true });
      await stopping;
    } finally {
      await control('delay', { ms: 0, release: true });
      if (host.child.exitCode === null) await host.stop();
    }
    assert.match(host.output(), /window close: waiting for the write in flight\nwindow close: (the write in flight has ended|the answer in hand is recorded)\n/);
    assert.equal(host.child.exitCode, 0);

    const beforeRestart = await control<WriteRecord[]>('writes');
    const lastPart = accepted(beforeRestart).at(-1);
    assert.ok(lastPart, 'the part in flight at the close was answered before the window closed');
    const ops = opsOf(lastPart);
    const edited = ops[Math.floor(ops.length / 2)]!.id;
    // Another device changes a row of that part.
    const row = (await rows<Record<string, unknown>>('Contact')).find((contact) => contact.id === edited);
    assert.ok(row, 'the backend has the row of the part');
    await control('rows', { table: 'Contact', rows: [{ ...row, firstName: 'Правка коллеги' }] });

    await withHost(home, async () => {
      await until('the stored session', async () => (await state()).user?.organizationId);
      await until('every imported row accepted', async () => acceptedTimes(await control<WriteRecord[]>('writes')).size >= IMPORTED, 300_000);
    });
    const times = acceptedTimes(await control<WriteRecord[]>('writes'));
    const twice = [...times].filter(([, n]) => n > 1).map(([id]) => id);
    assert.deepEqual(twice.slice(0, 5), [], 'no row applied twice');
    assert.equal(times.size, IMPORTED);
    const after = (await rows<Record<string, unknown>>('Contact')).find((contact) => contact.id === edited);
    assert.equal(after?.firstName, 'Правка коллеги');
    assert.deepEqual(agent.pageErrors, []);
  });

  it('an answer released 4.5 s after the close, recorded after the first 5 s: the close waits for the record; nothing is sent twice at the next start and a colleague\'s edit stays', async () => {
    await control('reset', { seed: 'demo' });
    const home = await newHome();
    const key = 'close-record';
    const host = await hostLoaded(home);
    try {
      await agent.send('signIn', DEMO_OWNER);
      await until('the session user', async () => (await state()).user?.organizationId);
      await until('the first download', async () => {
        const status = await agent.send<Status>('status');
        return status.connected && status.hasSynced;
      }, 120_000);
      await control('writes/clear', {});
      // The backend applies the part, then holds its answer on the way back.
      await control('delay', { ms: 120_000, answers: true });
      assert.equal(await agent.send<number>('importContacts', { count: ONE_PART, key }, 120_000), ONE_PART);
      await until('the part applied and its answer held', async () => (await control<{ held: number }>('delay')).held === 1, 120_000);
      const closeAsked = Date.now();
      const stopping = host.stop();
      await until('the close waiting for it', async () => host.output().includes('window close: waiting for the write in flight'), 60_000);
      // When the answer comes, another write of the page holds the database for a while, so that the
      // record ends after the first 5 s on any machine.
      await new Promise((resolve) => setTimeout(resolve, closeAsked + 4_300 - Date.now()));
      await agent.send('holdWrites', { count: 1_500 });
      await new Promise((resolve) => setTimeout(resolve, closeAsked + 4_500 - Date.now()));
      await control('delay', { ms: 0, release: true });
      await stopping;
      assert.ok(Date.now() - closeAsked < 30_000);
    } finally {
      await control('delay', { ms: 0, release: true });
      if (host.child.exitCode === null) await host.stop();
    }
    assert.match(host.output(), /window close: waiting for the write in flight\nwindow close: (the write in flight has ended|the answer in hand is recorded)\n/);
    assert.equal(host.child.exitCode, 0);

    const [part] = accepted(await control<WriteRecord[]>('writes'));
    assert.equal(part && opsOf(part).length, ONE_PART);
    const edited = opsOf(part!)[1_234]!.id;
    const row = (await rows<Record<string, unknown>>('Contact')).find((contact) => contact.id === edited);
    assert.ok(row, 'the backend has the row of the part');
    await control('rows', { table: 'Contact', rows: [{ ...row, firstName: 'Правка коллеги' }] });
    await control('writes/clear', {});

    await withHost(home, async () => {
      await until('the stored session', async () => (await state()).user?.organizationId);
      await until('connected', async () => (await agent.send<Status>('status')).connected, 120_000);
      await agent.send('renameFirstTask', { value: 'После перезапуска' });
      // The edit goes up behind anything left of the import: once it is accepted, nothing else is queued.
      await until('the later edit accepted', async () => accepted(await control<WriteRecord[]>('writes')).some((w) => opsOf(w).some((op) => op.table === 'Task')), 120_000);
    });
    const resent = accepted(await control<WriteRecord[]>('writes')).flatMap(opsOf).filter((op) => op.table === 'Contact');
    assert.deepEqual(resent.slice(0, 3), [], 'nothing of the recorded part sent again');
    assert.equal((await rows<Record<string, unknown>>('Contact')).find((contact) => contact.id === edited)?.firstName, 'Правка коллеги');
    assert.deepEqual(agent.pageErrors, []);
  });
});
