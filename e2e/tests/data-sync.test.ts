import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DATABASE_PROBE_EXPECTED, crashPage, localRows, openSyncedApp, queuedCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_ADMIN, DEMO_MANAGER, DEMO_OWNER, DEMO_TWO_WORKSPACES } from '../lib/demo';
import { dialogTitled, goToTab } from '../lib/records';
import { openApp, signIn, startStack, type Stack } from '../lib/stack';
import { accepted, count, insertContacts, opsOf, signOut, userOf, writeLocally } from '../lib/uploads';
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

/** A session left in local storage is what a plain browser takes over after a reload or a crash. */
async function keepSession(page: Page): Promise<void> {
  await page.evaluate(() => {
    const hooks = (window as any).norvaneE2E;
    localStorage.setItem('norvane.desktop.token', hooks.getToken());
    localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
  });
}

/** Times of 24 one-row reads 400 ms apart, so that they spread over several rounds of the queue count; sorted. */
async function oneRowReadTimes(page: Page): Promise<number[]> {
  const times = await page.evaluate(async () => {
    const hooks = (window as any).norvaneE2E;
    const db = hooks.getDatabase(hooks.getUser().organizationId);
    const out: number[] = [];
    for (let i = 0; i < 24; i++) {
      const started = performance.now();
      await db.get('SELECT id FROM "Company" LIMIT 1');
      out.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 400));
    }
    return out;
  });
  return times.sort((a, b) => a - b);
}

describe('sync against the devstack in Chromium', () => {
  it('signs in and downloads the demo data into the local tables', async () => {
    const app = await openSyncedApp(stack);
    const orgId = await app.page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    for (const table of ['Task', 'Project', 'Deal', 'DealItem', 'Company', 'Contact', 'Pipeline', 'Stage', 'User']) {
      const server = (await stack.rows(table)).filter((row) => row.organizationId === orgId);
      const expected = server.map((r) => String(r.id)).sort();
      const local = await until(`${table} rows`, async () => {
        const ids = (await localRows<{ id: string }>(app.page, `SELECT id FROM "${table}" ORDER BY id`)).map((r) => r.id);
        return ids.length === expected.length && ids;
      }, 15_000).catch(() => null);
      assert.ok(server.length > 0, `the demo seed has ${table} rows`);
      assert.deepEqual(local, expected, `${table} rows arrived`);
    }
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('keeps the database calls in turn and in order, rolls back a failure, shows each commit live, survives transactions past the page cache, closes and reopens', async () => {
    const app = await openApp(stack);
    await waitForHooks(app.page);
    assert.deepEqual(await app.page.evaluate(() => (window as any).norvaneE2E.probeDatabase()), DATABASE_PROBE_EXPECTED);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('uploads two offline transactions in order after a reload, with exact operations', async () => {
    const app = await openSyncedApp(stack);
    const { page } = app;
    const [deal] = await localRows<{ id: string }>(page, 'SELECT id FROM "Deal" WHERE description IS NOT NULL ORDER BY id LIMIT 1');
    const [item] = await localRows<{ id: string }>(page, 'SELECT id FROM "DealItem" ORDER BY id LIMIT 1');

    await stack.control('sync', { cut: true });
    await stack.control('backend', { down: true });
    await stack.control('writes/clear', {});
    const taskId = '5f0c6a52-4d1e-4b7a-9a51-0c1f7e3a9b10';
    const at = '2025-03-04T09:10:11.123Z';
    await page.evaluate(
      async ({ taskId, at, dealId, itemId }) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        await db.execute(
          'INSERT INTO "Task" (id, title, status, priority, estimateHours, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)',
          [taskId, 'Позвонить клиенту', 'TODO', 'MEDIUM', 1.5, at, at],
        );
        await db.writeTransaction(async (tx: any) => {
          await tx.execute('UPDATE "Deal" SET title = ?, description = NULL, updatedAt = ? WHERE id = ?', ['Поставка', at, dealId]);
          await tx.execute('DELETE FROM "DealItem" WHERE id = ?', [itemId]);
        });
      },
      { taskId, at, dealId: deal.id, itemId: item.id },
    );
    await keepSession(page);

    await page.reload();
    await waitForHooks(page);
    await until('three queued changes', async () => (await queuedCount(page)) === 3, 30_000);
    await stack.control('backend', { down: false });
    await stack.control('sync', { cut: false });

    const writes = await until('both transactions to be accepted', async () => {
      const ok = accepted(await stack.writes());
      return ok.length >= 2 && ok;
    });
    assert.equal(writes.length, 2);
    assert.deepEqual(writes[0].body, {
      ops: [
        {
          op: 'PUT',
          table: 'Task',
          id: taskId,
          data: { title: 'Позвонить клиенту', status: 'TODO', priority: 'MEDIUM', estimateHours: 1.5, createdAt: at, updatedAt: at },
        },
      ],
    });
    assert.deepEqual(writes[1].body, {
      ops: [
        { op: 'PATCH', table: 'Deal', id: deal.id, data: { title: 'Поставка', description: null, updatedAt: at } },
        { op: 'DELETE', table: 'DealItem', id: item.id, data: null },
      ],
    });
    assert.ok(writes[0].seq < writes[1].seq);
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 30_000);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('keeps an edit shown as saved through a crash of the page and its database worker', async () => {
    const app = await openSyncedApp(stack);
    // Refused uploads keep the edit only in the local database, where the crash must not lose it.
    await stack.control('fail-writes', { status: 503, count: 1_000_000 });
    try {
      await keepSession(app.page);
      const taskId = await app.page.evaluate(async () => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const task = await db.get('SELECT id FROM "Task" ORDER BY id LIMIT 1');
        await db.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['Правка перед сбоем', task.id]);
        return task.id as string;
      });
      // The renderer, and the database worker inside it, dies at once.
      const page = await crashPage(app.context, app.page, stack.appUrl);
      await page.waitForFunction(() => (window as any).norvaneE2E.getUser() !== null);
      assert.deepEqual(await localRows(page, 'SELECT title FROM "Task" WHERE id = ?', [taskId]), [{ title: 'Правка перед сбоем' }]);
      assert.ok((await queuedCount(page)) >= 1);
    } finally {
      await stack.control('fail-writes', { status: 503, count: 0 });
    }
    await app.context.close();
  });

  it('reuses the first database after switching organisation and back; sign-out keeps the files', async () => {
    const app = await openSyncedApp(stack, DEMO_TWO_WORKSPACES);
    const { page } = app;
    const first = await page.evaluate(async () => {
      const hooks = (window as any).norvaneE2E;
      const user = hooks.getUser();
      (window as any).firstDatabase = hooks.getDatabase(user.organizationId);
      return { orgId: user.organizationId as string, userId: user.id as string };
    });
    const firstTasks = await count(page, 'Task');

    const switchTo = (predicate: 'other' | string) =>
      page.evaluate(async (target) => {
        const hooks = (window as any).norvaneE2E;
        const current = hooks.getUser().id;
        const workspaces = await hooks.BackendApi.listWorkspaces();
        const next = workspaces.find((w: any) => (target === 'other' ? w.userId !== current : w.userId === target));
        await hooks.BackendApi.switchWorkspace(next.userId);
        return hooks.getUser().organizationId as string;
      }, predicate);

    const secondOrg = await switchTo('other');
    assert.notEqual(secondOrg, first.orgId);
    await waitForSynced(page);
    await switchTo(first.userId);
    await waitForSynced(page);

    const state = await page.evaluate(
      ({ a, b }) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(a);
        return {
          reused: db === (window as any).firstDatabase,
          connected: db.connected,
          secondConnected: hooks.getDatabase(b).connected,
          map: hooks.readDatabaseFileMap(),
        };
      },
      { a: first.orgId, b: secondOrg },
    );
    assert.deepEqual(state, {
      reused: true,
      connected: true,
      secondConnected: false,
      map: { [first.orgId]: 'norvane-crm.db', [secondOrg]: `norvane-crm-${secondOrg.replace(/[^A-Za-z0-9-]/g, '').slice(0, 40)}.db` },
    });

    await page.getByRole('button', { name: 'Выйти', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Выйти', exact: true }).click();
    await page.getByRole('button', { name: 'Войти' }).waitFor();
    const files = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name).sort());
    assert.ok(files.includes('norvane-crm.db') && files.includes(state.map[secondOrg]), `files kept: ${files.join(', ')}`);
    const kept = await localRows<{ n: number }>(page, 'SELECT count(*) AS n FROM "Task"', [], first.orgId);
    assert.equal(kept[0].n, firstTasks);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('keeps a refused upload first in the queue and tells the user once per 15 s', async () => {
    const app = await openSyncedApp(stack);
    const { page } = app;
    await stack.control('writes/clear', {});
    await stack.control('fail-writes', { status: 500, count: 2 });
    await page.evaluate(async () => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      await db.execute('INSERT INTO "Company" (id, name) VALUES (?, ?)', ['0b7e8c1e-1111-4c1a-8a1e-2f4d5c6b7a80', 'Ромашка']);
      await db.execute('INSERT INTO "Company" (id, name) VALUES (?, ?)', ['0b7e8c1e-2222-4c1a-8a1e-2f4d5c6b7a80', 'Лютик']);
    });
    const writes = await until('the retried uploads to be accepted', async () => {
      const all = await stack.writes();
      return accepted(all).length >= 2 && all;
    });
    assert.deepEqual(
      writes.map((w) => [w.status, (w.body as any).ops[0].data.name]),
      [
        [500, 'Ромашка'],
        [500, 'Ромашка'],
        [200, 'Ромашка'],
        [200, 'Лютик'],
      ],
    );
    assert.deepEqual(await app.toasts(), [
      'Не удалось синхронизировать изменения|Сервер ответил 500. Правки сохранены локально и будут отправлены повторно.',
    ]);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('signs out when the token endpoint answers 401, without a toast', async () => {
    await stack.control('token-401', { on: true });
    const app = await openApp(stack);
    await waitForHooks(app.page);
    const tokenAnswer = app.page.waitForResponse((r) => r.url().endsWith('/api/powersync/token'));
    await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
    assert.equal((await tokenAnswer).status(), 401);
    await app.page.waitForFunction(() => (window as any).norvaneE2E.getToken() === null);
    await app.page.getByRole('button', { name: 'Войти' }).waitFor();
    assert.deepEqual(await app.toasts(), []);
    await stack.control('token-401', { on: false });
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('holds one person\'s unsent edit for them while another signs in on the profile, and sends each edit under its author', async () => {
    const app = await openSyncedApp(stack, DEMO_ADMIN);
    const { page } = app;
    const admin = await userOf(page);
    await stack.control('writes/clear', {});
    const adminCompany = '0b7e8c1e-3333-4c1a-8a1e-2f4d5c6b7a80';
    const managerCompany = '0b7e8c1e-4444-4c1a-8a1e-2f4d5c6b7a80';
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [adminCompany, 'Ромашка']]], true);

    await page.getByRole('button', { name: 'Выйти', exact: true }).click();
    const unsent = page.getByRole('dialog').locator('[data-slot="sign-out-unsent"]');
    await until('the unsent line', async () => (await unsent.textContent().catch(() => null)) === 'Не отправлено изменений: 1. Они уйдут при следующем входе в этот аккаунт.');
    await page.getByRole('dialog').getByRole('button', { name: 'Выйти', exact: true }).click();
    await page.getByRole('button', { name: 'Войти' }).waitFor();

    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    const notice = dialogTitled(page, 'Неотправленные изменения другого аккаунта');
    await notice.waitFor();
    assert.equal(
      await notice.locator('p').first().textContent(),
      'На этом устройстве есть изменения аккаунта admin@demo.norvane.test, ещё не отправленные на сервер: 1. Они будут отправлены, когда этот аккаунт снова войдёт.',
    );
    assert.equal(await notice.getByRole('button', { name: /Сохранить|Удалить/ }).count(), 0, 'no action deletes or exports them');
    await notice.getByRole('button', { name: 'Понятно' }).click();
    await notice.waitFor({ state: 'detached' });
    await waitForSynced(page);
    const manager = await userOf(page);
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [managerCompany, 'Лютик']]]);
    await until('the manager\'s edit accepted', async () => accepted(await stack.writes()).some((w) => opsOf(w).some((op) => op.id === managerCompany)));
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 30_000);

    await signOut(page);
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await until('the admin\'s edit accepted', async () => accepted(await stack.writes()).some((w) => opsOf(w).some((op) => op.id === adminCompany)));
    const sent = (await stack.writes()).flatMap((w) => opsOf(w).map((op) => [w.userId, w.status, op.id]));
    assert.deepEqual(sent, [
      [manager.id, 200, managerCompany],
      [admin.id, 200, adminCompany],
    ]);
    assert.equal(await page.getByRole('dialog').count(), 0, 'the admin is told of no other account');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('an import of 100,000 rows reaches the backend in several requests within the bounds, in order, with nothing missing, and the file stays usable', async () => {
    const app = await openSyncedApp(stack);
    const { page } = app;
    await stack.control('writes/clear', {});
    const ids = await insertContacts(page, 100_000, 'import');
    const writes = await until('every imported row accepted', async () => {
      // The devstack is busy applying the import; a kept-alive connection it just closed fails, and the next look asks again.
      const log = await stack.writes().catch(() => null);
      if (!log) return false;
      const ok = accepted(log);
      return ok.reduce((sum, w) => sum + opsOf(w).length, 0) >= ids.length && ok;
    }, 600_000);
    assert.ok(writes.length >= 10, `${writes.length} requests`);
    for (const write of writes) {
      assert.ok(opsOf(write).length <= 10_000, `${opsOf(write).length} operations in one request`);
      assert.ok(Buffer.byteLength(JSON.stringify(write.body)) <= 8 * 1024 * 1024);
    }
    assert.deepEqual(writes.flatMap((w) => opsOf(w).map((op) => op.id)), ids);
    assert.deepEqual((await stack.writes()).filter((w) => w.status >= 300), []);
    // The import and the download of the same rows are transactions larger than the page cache:
    // the file still reads and writes after both.
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 300_000);
    await until('the last row downloaded', async () => {
      const [{ n }] = await localRows<{ n: number }>(page, 'SELECT count(*) AS n FROM ps_oplog WHERE row_id = ?', [ids.at(-1)]);
      return n > 0;
    }, 300_000);
    await writeLocally(page, [['UPDATE "Contact" SET lastName = ? WHERE id = ?', ['После импорта', ids[0]]]]);
    const [row] = await localRows<{ lastName: string }>(page, 'SELECT lastName FROM "Contact" WHERE id = ?', [ids[0]]);
    assert.equal(row.lastName, 'После импорта');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('counting 50,000 queued changes leaves a one-row read as fast as with an empty queue', async (t) => {
    const app = await openSyncedApp(stack);
    const { page } = app;
    await writeLocally(page, [], true);
    // The header and the settings both show the count.
    await goToTab(page, 'settings');
    // The same reads with nothing queued: what the machine gives them now, however busy it is.
    const idle = await oneRowReadTimes(page);
    await insertContacts(page, 50_000, 'queued');
    await page.getByText('50000 правок', { exact: true }).waitFor({ timeout: 30_000 });
    const queued = await oneRowReadTimes(page);
    // A count that held the database would hold each read that meets it for the whole count; a
    // busy machine slows any read about as much with nothing queued, its slowest one included.
    const bound = 100 + 3 * idle.at(-1)!;
    const shown = `one-row reads took ${queued.map((t) => t.toFixed(0)).join(', ')} ms; with nothing queued ${idle.map((t) => t.toFixed(0)).join(', ')} ms`;
    t.diagnostic(shown);
    assert.ok(queued[Math.floor(queued.length / 2)]! < bound, shown);
    assert.ok(queued[queued.length - 3]! < bound, shown);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
