// Uploads the backend refuses, held for another account, or cut short by a reload: nothing is lost,
// nothing accepted is sent again, and a proxy's answer never drains the queue.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { localRows, queuedCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_ADMIN, DEMO_MANAGER, DEMO_OWNER } from '../lib/demo';
import { dialogTitled, downloadText, goToTab } from '../lib/records';
import { openApp, signIn, startStack, type Stack } from '../lib/stack';
import { accepted, opsOf, signOut, userOf, writeLocally } from '../lib/uploads';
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

describe('refused, held and resumed uploads in Chromium', () => {
  it('a 403 refusal is kept for its author through a reload, a rebuild and a sign-out; "Отправить снова" sends it once the role allows it; "Удалить" asks first', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    const manager = await userOf(page);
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
    const refusedOp = { op: 'PATCH', table: 'User', id: member.id, data: { jobTitle: 'Руководитель' } };
    const reason = 'only an owner or administrator may change User rows';
    // The toast closes like the other error toasts; the page records it as it appears.
    await until('the refusal toast', async () => (await app.toasts()).some((t) => t.startsWith('Сервер отклонил изменения')));
    assert.deepEqual((await app.toasts()).filter((t) => t.startsWith('Сервер отклонил')), [
      'Сервер отклонил изменения: 1|Участник команды «Дмитрий Волков». Изменения сохранены на устройстве: их можно отправить снова или удалить в настройках.',
    ]);
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 30_000);

    const refusedLine = page.locator('[data-slot="refused-line"]');
    const expectListed = async (when: string) => {
      await goToTab(page, 'settings');
      await until(`the refused line ${when}`, async () => (await refusedLine.textContent().catch(() => null)) === 'Отклонено сервером: 1');
      await refusedLine.click();
      const dialog = dialogTitled(page, 'Отклонённые изменения');
      await dialog.waitFor();
      assert.deepEqual(
        await dialog.locator('[data-slot="refused-item"]').evaluateAll((items) =>
          items.map((item) => [item.querySelector('[data-slot="refused-record"]')?.textContent, item.querySelector('[data-slot="refused-reason"]')?.textContent]),
        ),
        [['Участник команды «Дмитрий Волков»', reason]],
        when,
      );
      return dialog;
    };
    let dialog = await expectListed('at once');
    const file = await downloadText(page, () => dialog.getByRole('button', { name: 'Сохранить в файл' }).click());
    assert.equal(file.name, 'refused-changes.json');
    const saved = JSON.parse(file.text) as { refusals: { status: number; error: string; ops: unknown[] }[] };
    assert.deepEqual(saved.refusals.map(({ status, error, ops }) => ({ status, error, ops })), [{ status: 403, error: reason, ops: [refusedOp] }]);
    // "Удалить" asks first; cancelling keeps the change.
    await dialog.getByRole('button', { name: 'Удалить', exact: true }).click();
    const confirm = dialogTitled(page, 'Удалить отклонённые изменения?');
    await confirm.waitFor();
    assert.equal(
      await confirm.locator('p').first().textContent(),
      'Изменения (1) будут удалены с этого устройства и не попадут на сервер. Перед удалением их можно сохранить в файл.',
    );
    await confirm.getByRole('button', { name: 'Отмена' }).click();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.evaluate(() => {
      const hooks = (window as any).norvaneE2E;
      localStorage.setItem('norvane.desktop.token', hooks.getToken());
      localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
    });
    await page.reload();
    await waitForSynced(page);
    dialog = await expectListed('after a reload');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Пересобрать локальную базу' }).click();
    await dialogTitled(page, 'Пересобрать локальную базу?').getByRole('button', { name: 'Пересобрать' }).click();
    await page.getByText('Локальная база пересобрана — данные заново скачаны.', { exact: true }).waitFor({ timeout: 60_000 });
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_refused'), [{ n: 1 }], 'the rebuild keeps refused changes');
    dialog = await expectListed('after a rebuild');
    await page.keyboard.press('Escape');

    await signOut(page);
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    await waitForSynced(page);
    dialog = await expectListed('after a sign-out and sign-in');

    // An administrator gives the manager a role that may change team members.
    const [managerRow] = (await stack.rows('User')).filter((row) => row.id === manager.id);
    await stack.control('rows', { table: 'User', rows: [{ ...managerRow, role: 'ADMIN' }] });
    await stack.control('writes/clear', {});
    await dialog.getByRole('button', { name: 'Отправить снова' }).click();
    await dialog.waitFor({ state: 'detached' });
    const resent = await until('the change sent again and accepted', async () => {
      const all = await stack.writes();
      return accepted(all).length > 0 && all;
    });
    assert.deepEqual(resent.map((w) => [w.status, opsOf(w)]), [[200, [refusedOp]]]);
    await until('the member changed at the backend', async () => (await stack.rows('User')).find((row) => row.id === member.id)?.jobTitle === 'Руководитель');
    await until('the refused line gone', async () => (await refusedLine.count()) === 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a proxy answering 404 and 403 in HTML, and an empty 403, for 20 s drains nothing; once the backend answers, every edit arrives once, in order', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await stack.control('writes/clear', {});
    const ids = ['0b7e8c1e-6661-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-6662-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-6663-4c1a-8a1e-2f4d5c6b7a80'];
    try {
      await stack.control('fail-writes', { status: 404, answer: 'html', count: 1_000_000 });
      await writeLocally(page, ids.map((id, n) => ['INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, `Прокси ${n}`]] as [string, unknown[]]));
      for (const [status, answer] of [[404, 'html'], [403, 'html'], [403, 'empty']] as const) {
        await stack.control('fail-writes', { status, answer, count: 1_000_000 });
        await until(`a ${status} ${answer} answer`, async () => (await stack.writes()).some((w) => w.status === status && w.seq > 0), 30_000);
        await new Promise((resolve) => setTimeout(resolve, 7_000));
        assert.equal(await queuedCount(page), 3, `nothing left the queue on ${status} ${answer}`);
      }
    } finally {
      await stack.control('fail-writes', { status: 503, count: 0 });
    }
    const writes = await until('every edit accepted', async () => {
      const ok = accepted(await stack.writes());
      return ok.length >= 3 && ok;
    }, 60_000);
    assert.deepEqual(writes.flatMap((w) => opsOf(w).map((op) => op.id)), ids);
    assert.deepEqual(await localRows(page, 'SELECT count(*) AS n FROM norvane_refused'), [{ n: 0 }]);
    assert.ok((await app.toasts()).includes('Не удалось синхронизировать изменения|Сервер ответил 404. Правки сохранены локально и будут отправлены повторно.'));
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a captive portal redirecting the writes to its sign-in page for 20 s drains nothing and shows no toast; once the backend answers, every edit arrives once, in order', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await stack.control('writes/clear', {});
    const ids = ['0b7e8c1e-8881-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-8882-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-8883-4c1a-8a1e-2f4d5c6b7a80'];
    try {
      await stack.control('fail-writes', { status: 302, answer: 'redirect', count: 1_000_000 });
      // Three edits, each its own transaction.
      for (const [n, id] of ids.entries()) await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, `Портал ${n}`]]]);
      await until('a write redirected', async () => (await stack.writes()).some((w) => w.status === 302), 30_000);
      await new Promise((resolve) => setTimeout(resolve, 20_000));
      assert.equal(await queuedCount(page), 3, 'nothing left the queue');
    } finally {
      await stack.control('fail-writes', { status: 503, count: 0 });
    }
    const writes = await until('every edit accepted', async () => {
      const all = await stack.writes();
      return accepted(all).length >= 3 && all;
    }, 60_000);
    assert.deepEqual(accepted(writes).flatMap((w) => opsOf(w).map((op) => op.id)), ids);
    const redirected = writes.filter((w) => w.status === 302);
    assert.ok(redirected.length > 0 && redirected.every((w) => opsOf(w).map((op) => op.id).join() === ids[0]), 'the first edit stayed first');
    assert.deepEqual((await app.toasts()).filter((t) => t.startsWith('Не удалось синхронизировать')), []);
    await until('an empty queue', async () => (await queuedCount(page)) === 0, 30_000);
    assert.deepEqual(
      await localRows(page, `SELECT name FROM "Company" WHERE id IN (?, ?, ?) ORDER BY name`, ids),
      [{ name: 'Портал 0' }, { name: 'Портал 1' }, { name: 'Портал 2' }],
    );
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('twelve refusals in a few seconds show one toast at a time', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await page.evaluate(() => {
      const w = window as any;
      w.e2eMostToasts = 0;
      new MutationObserver(() => {
        w.e2eMostToasts = Math.max(w.e2eMostToasts, document.querySelectorAll('[data-sonner-toast]').length);
      }).observe(document, { childList: true, subtree: true });
    });
    const [member] = await localRows<{ id: string }>(page, 'SELECT id FROM "User" WHERE email = ?', [DEMO_ADMIN.email]);
    await writeLocally(page, Array.from({ length: 12 }, (_, n) => ['UPDATE "User" SET jobTitle = ? WHERE id = ?', [`Должность ${n}`, member.id]] as [string, unknown[]]));
    // The table is made by the first upload that needs it, which may not have run yet.
    const kept = async () => (await localRows<{ n: number }>(page, "SELECT count(*) AS n FROM sqlite_master WHERE name = 'norvane_refused'"))[0]!.n === 1
      && (await localRows<{ n: number }>(page, 'SELECT count(*) AS n FROM norvane_refused'))[0]!.n;
    await until('twelve refused changes kept', async () => (await kept()) === 12, 60_000);
    assert.equal(await page.evaluate(() => (window as any).e2eMostToasts), 1);
    assert.ok((await app.toasts()).every((t) => t.startsWith('Сервер отклонил изменения: ')));
    await goToTab(page, 'settings');
    await page.getByText('Отклонено сервером: 12', { exact: true }).waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('an upload in flight when the next person signs in is sent once; the rest waits for its author', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await waitForSynced(page);
    await waitForHooks(page);
    const admin = await userOf(page);
    await stack.control('writes/clear', {});
    const inFlight = '0b7e8c1e-7771-4c1a-8a1e-2f4d5c6b7a80';
    const later = '0b7e8c1e-7772-4c1a-8a1e-2f4d5c6b7a80';
    await stack.control('delay', { ms: 6_000 });
    const sending = page.waitForRequest((request) => request.url().endsWith('/api/powersync/write'));
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [inFlight, 'В пути']]]);
    await sending;
    await until('the write held by the backend', async () => ((await stack.control('delay')) as { held: number }).held > 0);
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [later, 'Следом']]]);
    await signOut(page);
    await stack.control('delay', { ms: 0 });
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    const notice = dialogTitled(page, 'Неотправленные изменения другого аккаунта');
    await notice.waitFor({ timeout: 30_000 });
    assert.equal(
      await notice.locator('p').first().textContent(),
      'На этом устройстве есть изменения аккаунта admin@demo.norvane.test, ещё не отправленные на сервер: 1. Они будут отправлены, когда этот аккаунт снова войдёт.',
    );
    await notice.getByRole('button', { name: 'Понятно' }).click();
    await waitForSynced(page);
    await signOut(page);
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await until('the later edit accepted', async () => accepted(await stack.writes()).some((w) => opsOf(w).some((op) => op.id === later)));
    const sent = (await stack.writes()).flatMap((w) => opsOf(w).map((op) => [w.userId, w.status, op.id]));
    assert.deepEqual(sent, [
      [admin.id, 200, inFlight],
      [admin.id, 200, later],
    ]);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('the next person edits at once while the previous one\'s upload is in flight: each edit goes up once, under its author\'s session', async () => {
    const app = await openApp(stack);
    const { page } = app;
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await waitForSynced(page);
    await waitForHooks(page);
    const admin = await userOf(page);
    await stack.control('writes/clear', {});
    const inFlight = '0b7e8c1e-7781-4c1a-8a1e-2f4d5c6b7a80';
    const held = '0b7e8c1e-7782-4c1a-8a1e-2f4d5c6b7a80';
    const next = '0b7e8c1e-7783-4c1a-8a1e-2f4d5c6b7a80';
    // A slow backend: the write in flight is held for 40 s. The delay holds every request that arrives
    // while it is set, sign-in too, so it is lifted once the write is on its way.
    await stack.control('delay', { ms: 40_000 });
    const sending = page.waitForRequest((request) => request.url().endsWith('/api/powersync/write'));
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [inFlight, 'В пути']]]);
    await sending;
    await until('the write held by the backend', async () => ((await stack.control('delay')) as { held: number }).held > 0);
    await stack.control('delay', { ms: 0 });
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [held, 'Ждёт автора']]]);
    await signOut(page);
    await signIn(page, DEMO_MANAGER.email, DEMO_MANAGER.password);
    await waitForHooks(page);
    await until('the shell of the next person', async () => (await userOf(page).catch(() => null))?.email === DEMO_MANAGER.email);
    await writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [next, 'Сразу после входа']]]);
    assert.deepEqual(await stack.writes(), [], 'the first person\'s write is still in flight when the next person edits');
    const manager = await userOf(page);
    const notice = dialogTitled(page, 'Неотправленные изменения другого аккаунта');
    await notice.waitFor({ timeout: 90_000 });
    assert.equal(
      await notice.locator('p').first().textContent(),
      'На этом устройстве есть изменения аккаунта admin@demo.norvane.test, ещё не отправленные на сервер: 1. Они будут отправлены, когда этот аккаунт снова войдёт.',
    );
    await notice.getByRole('button', { name: 'Понятно' }).click();
    await until('the next person\'s edit accepted', async () => accepted(await stack.writes()).some((w) => opsOf(w).some((op) => op.id === next)), 60_000);
    await signOut(page);
    await signIn(page, DEMO_ADMIN.email, DEMO_ADMIN.password);
    await until('the held edit accepted', async () => accepted(await stack.writes()).some((w) => opsOf(w).some((op) => op.id === held)), 60_000);
    const sent = (await stack.writes()).flatMap((w) => opsOf(w).map((op) => [w.userId, w.status, op.id]));
    assert.deepEqual(sent, [
      [admin.id, 200, inFlight],
      [manager.id, 200, next],
      [admin.id, 200, held],
    ]);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
