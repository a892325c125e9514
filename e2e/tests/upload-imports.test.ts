// Large imports sent in parts: a bad row is refused alone, and a reload resumes after the parts
// already accepted; edits queued across the first download of the large seed and around a large
// import go up once each, in the order they were made.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { localRows, queuedCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { openApp, openPersistentApp, signIn, startStack, type Stack, type WriteRecord } from '../lib/stack';
import { accepted, importContactsFile, insertContacts, opsOf, writeLocally } from '../lib/uploads';
import { until } from '../lib/wait';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await stack.control('reset', { seed: 'demo' });
});

describe('imports sent in parts in Chromium', () => {
  it('an import of 10,000 rows with one bad row: only that row is refused, every other row reaches the backend', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await stack.control('writes/clear', {});
    const ids = await insertContacts(page, 10_000, 'onebad', 6_789);
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 300_000);
    const writes = await stack.writes();
    const sent = accepted(writes).flatMap((w) => opsOf(w).map((op) => op.id));
    const expected = ids.filter((_, i) => i !== 6_789);
    assert.deepEqual(sent, expected);
    const refused = writes.filter((w) => w.status === 400);
    assert.ok(refused.every((w) => opsOf(w).some((op) => op.id === ids[6_789])), 'every refused request held the bad row');
    const atBackend = new Set((await stack.rows('Contact')).map((row) => String(row.id)));
    assert.ok(expected.every((id) => atBackend.has(id)) && !atBackend.has(ids[6_789]!));
    assert.deepEqual(
      (await localRows<{ op: string }>(page, 'SELECT op FROM norvane_refused')).map((row) => JSON.parse(row.op).id),
      [ids[6_789]],
    );
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a proxy answering an HTML 413 to bodies over 1 MiB: a 20,000-row import and the edits after it all arrive once, in order, nothing refused', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await stack.control('writes/clear', {});
    const later = ['0b7e8c1e-9991-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-9992-4c1a-8a1e-2f4d5c6b7a80'];
    let ids: string[] = [];
    let writes: WriteRecord[] = [];
    try {
      await stack.control('proxy-limit', { bytes: 1024 * 1024 });
      ids = await insertContacts(page, 20_000, 'proxy');
      for (const [n, id] of later.entries()) await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, `После импорта ${n}`]]]);
      writes = await until('every row and edit accepted', async () => {
        const all = (await stack.writes().catch(() => null)) ?? [];
        return accepted(all).reduce((sum, w) => sum + opsOf(w).length, 0) >= ids.length + later.length && all;
      }, 300_000);
    } finally {
      await stack.control('proxy-limit', { bytes: 0 });
    }
    assert.deepEqual(accepted(writes).flatMap((w) => opsOf(w).map((op) => op.id)), [...ids, ...later]);
    assert.ok(writes.some((w) => w.status === 413), 'the proxy refused the first parts');
    assert.ok(writes.every((w) => w.status === 413 || w.status === 200), 'nothing else was answered');
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 120_000);
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_refused'), [{ n: 0 }]);
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_upload_progress'), [{ n: 0 }]);
    assert.deepEqual((await app.toasts()).filter((t) => t.startsWith('Не удалось синхронизировать') || t.startsWith('Сервер отклонил')), []);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a reload after the first accepted part of a 20,000-row import resumes after it: the part is not sent again and another device\'s edit of it stays', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    const orgId = await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    await stack.control('writes/clear', {});
    let ids: string[] = [];
    try {
      await stack.control('fail-writes', { status: 503, count: 1_000_000, after: 1 });
      ids = await insertContacts(page, 20_000, 'resume');
      await until('the first part accepted and the second failing', async () => {
        const all = await stack.writes().catch(() => []);
        return accepted(all).length === 1 && all.some((w) => w.status === 503);
      }, 300_000);
      // The accepted part has left the queue already; only the rest waits.
      assert.equal(await queuedCount(page), 10_000);
      // Another device edits a row of the accepted part.
      await stack.control('rows', {
        table: 'Contact',
        organizationId: orgId,
        rows: [{ id: ids[5], firstName: 'Имя 5', lastName: 'Импортова', email: 'c5@import.test', position: 'Директор' }],
      });
      await page.evaluate(() => {
        const hooks = (window as any).norvaneE2E;
        localStorage.setItem('norvane.desktop.token', hooks.getToken());
        localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
      });
      await page.reload();
      await waitForHooks(page);
    } finally {
      await stack.control('fail-writes', { status: 503, count: 0 });
    }
    const writes = await until('every row accepted', async () => {
      const ok = accepted((await stack.writes().catch(() => null)) ?? []);
      return ok.reduce((sum, w) => sum + opsOf(w).length, 0) >= ids.length && ok;
    }, 300_000);
    assert.deepEqual(writes.flatMap((w) => opsOf(w).map((op) => op.id)), ids, 'each row accepted once, the first part not again');
    const row = (await stack.rows('Contact')).find((r) => r.id === ids[5]);
    assert.equal(row?.position, 'Директор');
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 120_000);
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_upload_progress'), [{ n: 0 }]);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('edits made during the first download of the large seed, and offline before, between and after a 20,000-row import, each go up once, in order', async () => {
    await stack.control('reset', { seed: 'large' });
    await stack.control('writes/clear', {});
    const app = await openPersistentApp(stack);
    try {
      const { page } = app;
      await waitForHooks(page);
      const contact = (tag: string, i: number): [string, unknown[]] => [
        'INSERT INTO "Contact" (id, firstName, lastName, email, createdAt, updatedAt) VALUES (uuid(), ?, ?, ?, ?, ?)',
        [`Имя ${i}`, 'Очередь', `${tag}${i}@queue.test`, '2025-03-04T09:10:11.123Z', '2025-03-04T09:10:11.123Z'],
      ];
      const edits = (tag: string) => Array.from({ length: 5 }, (_, i) => contact(tag, i));
      const emails = (tag: string) => Array.from({ length: 5 }, (_, i) => `${tag}${i}@queue.test`);
      await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
      // As soon as the session's database exists, while its first download runs.
      await page.waitForFunction(() => (window as any).norvaneE2E.getUser() !== null);
      await writeLocally(page, edits('download'));
      await waitForSynced(page, 600_000);

      await writeLocally(page, edits('before'), true);
      const rows = 20_000;
      await importContactsFile(page, 'queue.csv', Array.from({ length: rows }, (_, i) => `Имя ${i},Импортова,i${i}@import.test`));
      await writeLocally(page, edits('after'));
      await page.evaluate(async () => {
        const hooks = (window as any).norvaneE2E;
        await hooks.connectDatabase(hooks.getDatabase(hooks.getUser().organizationId));
      });
      await until('an empty queue', async () => (await queuedCount(page)) === 0, 600_000);

      const sent = accepted(await stack.writes())
        .flatMap(opsOf)
        .filter((op) => op.table === 'Contact' && op.op === 'PUT')
        .map((op) => (op.data as { email?: string }).email);
      const imported = Array.from({ length: rows }, (_, i) => `i${i}@import.test`);
      assert.deepEqual(sent, [...emails('download'), ...emails('before'), ...imported, ...emails('after')]);
      app.assertNoPageErrors();
    } finally {
      await app.dispose();
    }
  });
});
