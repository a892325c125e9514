import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DATABASE_PROBE_EXPECTED, localRows, queuedCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_ADMIN, DEMO_MANAGER, DEMO_OWNER, DEMO_TWO_WORKSPACES } from '../lib/demo';
import { dialogTitled, downloadText, goToTab } from '../lib/records';
import { openApp, signIn, startStack, type Stack, type WriteRecord } from '../lib/stack';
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


const accepted = (writes: WriteRecord[]) => writes.filter((w) => w.status >= 200 && w.status < 300);

/** Runs statements on the signed-in organisation's database; `offline` first disconnects it. */
async function writeLocally(page: Page, statements: [string, unknown[]][], offline = false): Promise<void> {
  await page.evaluate(
    async ({ statements, offline }) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      if (offline) await hooks.disconnectDatabase(db);
      for (const [sql, params] of statements) await db.execute(sql, params);
    },
    { statements, offline },
  );
}

/** Inserts `n` contacts in one transaction, as an import does; answers their ids in insert order. */
async function insertContacts(page: Page, n: number, prefix: string): Promise<string[]> {
  return page.evaluate(
    async ({ n, prefix }) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const at = '2025-03-04T09:10:11.123Z';
      const rows = Array.from({ length: n }, (_, i) => [
        `${prefix}-${String(i).padStart(6, '0')}`,
        `Имя ${i}`,
        'Импортова',
        `c${i}@import.test`,
        at,
        at,
      ]);
      await db.writeTransaction((tx: any) =>
        tx.executeBatch('INSERT INTO "Contact" (id, firstName, lastName, email, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)', rows),
      );
      return rows.map((row) => row[0] as string);
    },
    { n, prefix },
  );
}

const userOf = (page: Page) => page.evaluate(() => (window as any).norvaneE2E.getUser() as { id: string; email: string });

const opsOf = (write: WriteRecord) => ((write.body as { ops?: { op: string; table: string; id: string; data: unknown }[] } | null)?.ops ?? []);

async function signOut(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Выйти', exact: true }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Выйти', exact: true }).click();
  await page.getByRole('button', { name: 'Войти' }).waitFor();
}

async function count(page: Page, table: string): Promise<number> {
  const [row] = await localRows<{ n: number }>(page, `SELECT count(*) AS n FROM "${table}"`);
  return row.n;
}

describe('sync against the devstack in Chromium', () => {
  it('signs in and downloads the demo data into the local tables', async () => {
    const app = await openApp(stack);
    await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(app.page);
    await waitForHooks(app.page);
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
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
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
        // A session left in local storage is what a plain browser takes over after a reload.
        localStorage.setItem('norvane.desktop.token', hooks.getToken());
        localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
      },
      { taskId, at, dealId: deal.id, itemId: item.id },
    );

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
    const app = await openApp(stack);
    await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(app.page);
    await waitForHooks(app.page);
    // Refused uploads keep the edit only in the local database, where the crash must not lose it.
    await stack.control('fail-writes', { status: 503, count: 1_000_000 });
    try {
      const taskId = await app.page.evaluate(async () => {
        const hooks = (window as any).norvaneE2E;
        localStorage.setItem('norvane.desktop.token', hooks.getToken());
        localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const task = await db.get('SELECT id FROM "Task" ORDER BY id LIMIT 1');
        await db.execute('UPDATE "Task" SET title = ? WHERE id = ?', ['Правка перед сбоем', task.id]);
        return task.id as string;
      });
      // The renderer, and the database worker inside it, dies at once; the command itself never answers.
      const crashed = app.page.waitForEvent('crash');
      void (await app.context.newCDPSession(app.page)).send('Page.crash').catch(() => undefined);
      await crashed;
      const page = await app.context.newPage();
      await page.goto(stack.appUrl);
      await waitForHooks(page);
      await page.waitForFunction(() => (window as any).norvaneE2E.getUser() !== null);
      assert.deepEqual(await localRows(page, 'SELECT title FROM "Task" WHERE id = ?', [taskId]), [{ title: 'Правка перед сбоем' }]);
      assert.ok((await queuedCount(page)) >= 1);
    } finally {
      await stack.control('fail-writes', { status: 503, count: 0 });
    }
    await app.context.close();
  });

  it('reuses the first database after switching organisation and back; sign-out keeps the files', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_TWO_WORKSPACES.email, DEMO_TWO_WORKSPACES.password);
    await waitForSynced(page);
    await waitForHooks(page);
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
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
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
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await waitForSynced(page);
    await waitForHooks(page);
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
      'На этом устройстве есть изменения аккаунта admin@demo.norvane.test, ещё не отправленные на сервер: 1. Их можно оставить — они уйдут при следующем входе этого аккаунта — или сохранить в файл и удалить с устройства.',
    );
    await notice.getByRole('button', { name: 'Оставить для этого аккаунта' }).click();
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

  it('a refused 403 transaction leaves the queue with a toast that names it and a file of its operations; a later edit goes on', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    const [member] = await localRows<{ id: string; jobTitle: string | null }>(page, 'SELECT id, jobTitle FROM "User" WHERE email = ?', [DEMO_ADMIN.email]);
    await stack.control('writes/clear', {});
    const company = '0b7e8c1e-5555-4c1a-8a1e-2f4d5c6b7a80';
    // A team edit the manager's role may not make, then an ordinary one.
    await writeLocally(page, [
      ['UPDATE "User" SET jobTitle = ? WHERE id = ?', ['Руководитель', member.id]],
      ['INSERT INTO "Company" (id, name) VALUES (?, ?)', [company, 'Ромашка']],
    ]);
    const writes = await until('the later edit accepted', async () => {
      const all = await stack.writes();
      return accepted(all).some((w) => opsOf(w).some((op) => op.id === company)) && all;
    });
    assert.deepEqual(
      writes.map((w) => [w.status, opsOf(w).map((op) => `${op.table}/${op.id}`)]),
      [
        [403, [`User/${member.id}`]],
        [200, [`Company/${company}`]],
      ],
    );
    const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Сервер отклонил изменения' });
    assert.equal(
      await toast.locator('[data-description]').textContent(),
      'Участник команды «Дмитрий Волков»: only an owner or administrator may change User rows. Эти изменения не будут отправлены повторно.',
    );
    const file = await downloadText(page, () => toast.getByRole('button', { name: 'Сохранить в файл' }).click());
    assert.equal(file.name, 'refused-changes.json');
    const saved = JSON.parse(file.text) as { refusals: { status: number; error: string; ops: unknown[] }[] };
    assert.deepEqual(saved.refusals, [
      {
        status: 403,
        error: 'only an owner or administrator may change User rows',
        ops: [{ op: 'PATCH', table: 'User', id: member.id, data: { jobTitle: 'Руководитель' } }],
      },
    ]);
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 30_000);
    await until('the member back at the backend\'s version', async () => {
      const [row] = await localRows<{ jobTitle: string | null }>(page, 'SELECT jobTitle FROM "User" WHERE id = ?', [member.id]);
      return row.jobTitle === member.jobTitle;
    }, 30_000);
    assert.deepEqual(await app.toasts(), [
      'Сервер отклонил изменения|Участник команды «Дмитрий Волков»: only an owner or administrator may change User rows. Эти изменения не будут отправлены повторно.',
    ]);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('an import of 100,000 rows reaches the backend in several requests within the bounds, in order, with nothing missing, and the file stays usable', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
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

  it('counting 50,000 queued changes leaves a one-row read fast', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await writeLocally(page, [], true);
    await insertContacts(page, 50_000, 'queued');
    // The header and the settings both show the count.
    await goToTab(page, 'settings');
    await page.getByText('50000 правок', { exact: true }).waitFor({ timeout: 30_000 });
    // Reads spread over several rounds of the count.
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
    const sorted = [...times].sort((a, b) => a - b);
    assert.ok(sorted[Math.floor(sorted.length / 2)]! < 100, `one-row reads took ${times.map((t) => t.toFixed(0)).join(', ')} ms`);
    assert.ok(sorted[sorted.length - 3]! < 100, `one-row reads took ${times.map((t) => t.toFixed(0)).join(', ')} ms`);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
