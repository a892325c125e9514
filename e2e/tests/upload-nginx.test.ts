// Uploads behind Debian's nginx in front of the devstack, in Chromium: its own 413 page for a body
// over `client_max_body_size` (no CORS headers, so a network error to the page), a stopped backend
// (502), a slow one (504) and a redirect of the writes to another host name. Nothing is lost, nothing
// accepted twice where nothing was lost, and the queue never stays blocked.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { localRows, queuedCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { SHIPPED, type Nginx } from '../lib/nginx';
import { dialogTitled, goToTab } from '../lib/records';
import { openApp, signIn, startStack, type AppPage, type Stack } from '../lib/stack';
import { accepted, importContactsFile, opsOf, writeLocally } from '../lib/uploads';
import { until } from '../lib/wait';

let stack: Stack;
let nginx: Nginx;

before(async () => {
  stack = await startStack({ behindNginx: SHIPPED });
  nginx = stack.nginx!;
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await nginx.configure(SHIPPED);
  await stack.control('reset', { seed: 'demo' });
});

const FAILURE_TOASTS = ['Не удалось синхронизировать', 'Сервер отклонил', 'Сервер ответил'];
const failureToasts = async (app: AppPage) => (await app.toasts()).filter((t) => FAILURE_TOASTS.some((start) => t.startsWith(start)));

async function openSynced(): Promise<AppPage> {
  const app = await openApp(stack);
  await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(app.page);
  await waitForHooks(app.page);
  await stack.control('writes/clear', {});
  return app;
}

const companyInsert = (id: string, name: string): [string, unknown[]] => ['INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, name]];
const LATER = ['0b7e8c1e-9a01-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-9a02-4c1a-8a1e-2f4d5c6b7a80'];

/** Every op the devstack accepted, as the contact's e-mail or the row's id. */
async function acceptedSequence(): Promise<string[]> {
  return accepted(await stack.writes()).flatMap((w) => opsOf(w).map((op) => (op.table === 'Contact' && op.op === 'PUT' ? String((op.data as { email?: string }).email) : op.id)));
}

describe('uploads behind nginx in Chromium', () => {
  it('a 20,000-row import through the contacts dialog under client_max_body_size 1m, then two edits: every row once and in order, the edits after them', async () => {
    const app = await openSynced();
    const { page } = app;
    const rows = 20_000;
    await importContactsFile(page, 'proxy.csv', Array.from({ length: rows }, (_, i) => `Имя ${i},Импортова,n${i}@import.test`));
    for (const [n, id] of LATER.entries()) await writeLocally(page, [companyInsert(id, `После импорта ${n}`)]);

    const imported = Array.from({ length: rows }, (_, i) => `n${i}@import.test`);
    await until('every row and edit accepted', async () => (await acceptedSequence()).length >= rows + LATER.length, 600_000);
    assert.deepEqual(await acceptedSequence(), [...imported, ...LATER]);
    assert.ok((await nginx.writes()).some((w) => w.status === 413), 'nginx refused parts over its limit');
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 120_000);
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_refused'), [{ n: 0 }]);
    assert.deepEqual(await failureToasts(app), []);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('one row over the limit, then two edits: the edits arrive, the large change is kept on the device and "Отправить снова" sends it once the limit is raised', async () => {
    const app = await openSynced();
    const { page } = app;
    const large = '0b7e8c1e-9a00-4c1a-8a1e-2f4d5c6b7a80';
    const at = '2025-03-04T09:10:11.123Z';
    // Each value within the backend's own bound, the row over nginx's 1 MiB.
    const position = 'п'.repeat(350_000);
    const phone = '7'.repeat(700_000);
    await writeLocally(page, [
      ['INSERT INTO "Contact" (id, firstName, lastName, phone, position, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)', [large, 'Большой', 'Контакт', phone, position, at, at]],
    ]);
    for (const [n, id] of LATER.entries()) await writeLocally(page, [companyInsert(id, `После большой ${n}`)]);

    await until('the later edits accepted', async () => (await acceptedSequence()).length >= LATER.length, 300_000);
    assert.deepEqual(await acceptedSequence(), LATER);
    assert.ok((await nginx.writes()).some((w) => w.status === 413), 'nginx refused the large row');
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 120_000);
    assert.deepEqual(await failureToasts(app).then((t) => t.filter((text) => text.includes('будут отправлены повторно'))), []);

    await goToTab(page, 'settings');
    const refusedLine = page.locator('[data-slot="refused-line"]');
    await until('the kept change listed', async () => (await refusedLine.textContent().catch(() => null)) === 'Отклонено сервером: 1');
    await refusedLine.click();
    const dialog = dialogTitled(page, 'Отклонённые изменения');
    await dialog.waitFor();
    const listed = await dialog.locator('[data-slot="refused-item"]').evaluateAll((items) =>
      items.map((item) => [item.querySelector('[data-slot="refused-record"]')?.textContent, item.querySelector('[data-slot="refused-reason"]')?.textContent]),
    );
    assert.deepEqual(listed, [['Контакт «Большой Контакт»', 'Изменение слишком велико для сети между приложением и сервером']]);

    await nginx.configure({ bodyLimit: '8m' });
    await stack.control('writes/clear', {});
    await dialog.getByRole('button', { name: 'Отправить снова' }).click();
    await dialog.waitFor({ state: 'detached' });
    await until('the large change accepted', async () => (await stack.rows('Contact')).some((row) => row.id === large), 120_000);
    assert.deepEqual(accepted(await stack.writes()).map((w) => opsOf(w).map((op) => op.id)), [[large]]);
    const stored = (await stack.rows('Contact')).find((row) => row.id === large);
    assert.equal(String(stored?.phone).length, phone.length);
    await until('the kept change gone', async () => (await refusedLine.count()) === 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a write redirected with 302 and with 307 to the same path on another host name that answers 200 with CORS: the edit arrives once, without a toast', async () => {
    const app = await openSynced();
    const { page } = app;
    for (const [n, status] of ([302, 307] as const).entries()) {
      await nginx.configure({ redirect: status });
      const before = (await nginx.writes()).filter((w) => w.server === 'other').length;
      const id = LATER[n]!;
      await writeLocally(page, [companyInsert(id, `Перенаправлена ${status}`)]);
      const followed = async () => (await nginx.writes()).filter((w) => w.server === 'other').length - before;
      await until(`the ${status} followed to the other host`, async () => (await followed()) >= 1, 120_000);
      await until('the write sent again, or the queue emptied', async () => (await followed()) >= 2 || (await queuedCount(page)) === 0, 120_000);
      assert.equal(await queuedCount(page), 1, `the other host's 200 after a ${status} is no acceptance`);
      await nginx.configure({ redirect: null });
      await until('the edit accepted', async () => (await acceptedSequence()).includes(id), 120_000);
      await until('an empty queue', async () => (await queuedCount(page)) === 0, 60_000);
    }
    assert.deepEqual(await acceptedSequence(), LATER);
    assert.equal((await stack.rows('Company')).filter((row) => LATER.includes(String(row.id))).length, 2);
    assert.deepEqual(await failureToasts(app), []);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a stopped backend (nginx\'s 502) and a slow one (its 504): the edit waits without a toast and arrives once the backend answers', async () => {
    const app = await openSynced();
    const { page } = app;
    await nginx.configure({ upstream: 'down' });
    await writeLocally(page, [companyInsert(LATER[0]!, 'Пока сервер стоит')]);
    // The page may wait for its stream to come back before it sends again: any 502 will do.
    await until('nginx answering 502', async () => (await nginx.requests()).some((r) => r.status === 502), 120_000);
    await new Promise((resolve) => setTimeout(resolve, 6_000));
    assert.equal(await queuedCount(page), 1);
    await nginx.configure({ upstream: 'up' });
    await until('the edit accepted', async () => (await acceptedSequence()).includes(LATER[0]!), 120_000);
    // Nothing reached the backend while it was stopped: exactly once.
    assert.deepEqual(await acceptedSequence(), [LATER[0]]);

    await nginx.configure({ writeReadTimeout: '1s' });
    await stack.control('delay', { ms: 3_000, answers: true });
    try {
      await writeLocally(page, [companyInsert(LATER[1]!, 'Медленный сервер')]);
      await until('nginx answering 504', async () => (await nginx.writes()).some((w) => w.status === 504), 120_000);
    } finally {
      await stack.control('delay', { ms: 0, release: true });
    }
    await nginx.configure({ writeReadTimeout: SHIPPED.writeReadTimeout });
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 120_000);
    // A 504 may come after the backend applied the write: sent again, as after any lost answer.
    assert.ok((await acceptedSequence()).includes(LATER[1]!));
    assert.equal((await stack.rows('Company')).find((row) => row.id === LATER[1])?.name, 'Медленный сервер');
    assert.deepEqual(await failureToasts(app), []);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
