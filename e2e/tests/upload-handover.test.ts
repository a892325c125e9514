// A shared computer's hand-over while the first person's part of an import is held by the backend:
// the person after them syncs at once, nothing goes up twice, each person's changes go up in the
// order they were made, and the notice of held changes names only other accounts.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localIdCount, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_ADMIN, DEMO_MANAGER, DEMO_OWNER } from '../lib/demo';
import { dialogTitled } from '../lib/records';
import { openApp, signIn, startStack, type Stack } from '../lib/stack';
import { accepted, insertContacts, opsOf, signOut, userOf, writeLocally } from '../lib/uploads';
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

type Account = { email: string; password: string };

const NOTICE_TITLE = 'Неотправленные изменения другого аккаунта';

/** Records every text of the held-changes notice as it appears, with the account signed in at that moment. */
async function recordNotices(page: Page): Promise<void> {
  // A script text: the test runner's transform would name the inner function with a helper the page lacks.
  await page.evaluate(`(() => {
    const title = ${JSON.stringify(NOTICE_TITLE)};
    window.e2eNotices = [];
    new MutationObserver(() => {
      for (const dialog of document.querySelectorAll('[role="dialog"]')) {
        if (!dialog.textContent?.includes(title)) continue;
        const text = dialog.querySelector('p')?.textContent ?? '';
        const email = window.norvaneE2E.getUser()?.email ?? null;
        const last = window.e2eNotices.at(-1);
        if (last?.text !== text || last?.email !== email) window.e2eNotices.push({ text, email });
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  })()`);
}

const noticesOf = (page: Page) => page.evaluate(() => (window as any).e2eNotices as { text: string; email: string | null }[]);

/** Answers the notice for each of `accounts` other accounts, one after another, as they are shown. */
async function acknowledgeNotices(page: Page, accounts: number): Promise<void> {
  const notice = dialogTitled(page, NOTICE_TITLE);
  for (let n = 0; n < accounts; n++) {
    await notice.waitFor({ timeout: 120_000 });
    const text = await notice.locator('p').first().textContent();
    await notice.getByRole('button', { name: 'Понятно' }).click();
    // The same dialog goes on to the next account's changes.
    await until('the notice answered', async () => !(await notice.isVisible()) || (await notice.locator('p').first().textContent()) !== text);
  }
}

async function signInAs(page: Page, account: Account): Promise<{ id: string; email: string }> {
  await signIn(page, account.email, account.password);
  await until(`the shell of ${account.email}`, async () => (await userOf(page).catch(() => null))?.email === account.email);
  return userOf(page);
}

const heldWrites = async () => ((await stack.control('delay')) as { held: number }).held;

const addCompany = (page: Page, id: string, name: string) => writeLocally(page, [['INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, name]]]);

/**
 * A (the admin) imports 20,000 contacts; the backend holds the first part until the test lets it go.
 * A edits once and signs out, B (the manager) signs in, downloads a colleague's change, adds two
 * companies and signs out; `third` signs in and adds one. Then the part goes.
 */
async function handOverWhileHeld(page: Page, third: Account) {
  const a = await signInAs(page, DEMO_ADMIN);
  await waitForSynced(page);
  await waitForHooks(page);
  const organizationId = (await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId)) as string;
  await recordNotices(page);
  await stack.control('writes/clear', {});
  // Every request that arrives while the delay is set is held; lifted at once, it holds the first part only.
  await stack.control('delay', { ms: 120_000 });
  const sending = page.waitForRequest((request) => request.url().endsWith('/api/powersync/write'));
  const imported = await insertContacts(page, 20_000, 'handover');
  await sending;
  await until('the first part held by the backend', async () => (await heldWrites()) > 0);
  await stack.control('delay', { ms: 0 });
  const aEdit = '0b7e8c1e-5101-4c1a-8a1e-2f4d5c6b7a80';
  await addCompany(page, aEdit, 'Правка до выхода');
  await signOut(page);

  const b = await signInAs(page, DEMO_MANAGER);
  // The next person syncs while the previous person's part is still on its way: connected, and a
  // colleague's change made meanwhile comes down.
  await until('the next person connected', () =>
    page.evaluate(() => {
      const hooks = (window as any).norvaneE2E;
      return hooks.getDatabase(hooks.getUser().organizationId).currentStatus.connected === true;
    }),
  );
  assert.equal(await page.getByText('Оффлайн', { exact: true }).count(), 0, 'the badge does not show offline');
  const colleague = '0b7e8c1e-5102-4c1a-8a1e-2f4d5c6b7a80';
  await stack.control('rows', { table: 'Company', rows: [{ id: colleague, name: 'Коллега', organizationId }] });
  // The sync library keeps downloaded rows aside while the queue holds changes; they count as arrived once stored.
  await until('the colleague\'s change downloaded', async () =>
    (await page.evaluate((id) => {
      const hooks = (window as any).norvaneE2E;
      return hooks.getDatabase(hooks.getUser().organizationId).getAll('SELECT 1 FROM ps_oplog WHERE row_id = ?', [id]);
    }, colleague)).length > 0,
  );
  assert.ok((await heldWrites()) > 0, 'the first part is still held when the next person\'s download arrives');
  const bEdits = ['0b7e8c1e-5103-4c1a-8a1e-2f4d5c6b7a80', '0b7e8c1e-5104-4c1a-8a1e-2f4d5c6b7a80'];
  for (const [n, id] of bEdits.entries()) await addCompany(page, id, `Второй ${n}`);
  await signOut(page);

  const c = await signInAs(page, third);
  const cEdit = '0b7e8c1e-5105-4c1a-8a1e-2f4d5c6b7a80';
  await addCompany(page, cEdit, 'После возвращения');
  assert.ok((await heldWrites()) > 0, 'the first part is still held after the third sign-in');
  assert.deepEqual(accepted(await stack.writes()), [], 'nothing accepted while the first part is held');
  await stack.control('delay', { ms: 0, release: true });
  return { a, b, c, imported, aEdit, bEdits, cEdit, colleague };
}

/** Every accepted operation went up once, and each account's in the order given. */
async function assertSentOnceInOrder(expected: Map<string, string[]>): Promise<void> {
  const ops = accepted(await stack.writes()).flatMap((w) => opsOf(w).map((op) => ({ userId: w.userId, id: op.id })));
  const ids = ops.map((op) => op.id);
  assert.equal(new Set(ids).size, ids.length, 'no operation accepted twice');
  for (const [userId, order] of expected) {
    const sent = ops.filter((op) => op.userId === userId).map((op) => op.id);
    assert.equal(sent.length, order.length, `operations of ${userId}`);
    assert.ok(sent.every((id, n) => id === order[n]), `the operations of ${userId} in the order they were made`);
  }
}

const acceptedIds = async () => new Set(accepted(await stack.writes()).flatMap((w) => opsOf(w).map((op) => op.id)));

async function assertNoticesNameOthers(page: Page): Promise<void> {
  const notices = await noticesOf(page);
  for (const { text, email } of notices) assert.ok(email === null || !text.includes(email), `a notice to ${email} named their own account: ${text}`);
}

describe('a hand-over while the first part of an import is held in Chromium', () => {
  it('A→B→A: the next person syncs at once; nothing goes up twice, each person\'s changes in order; the notice never names the signed-in account', async () => {
    const app = await openApp(stack);
    const { page } = app;
    const run = await handOverWhileHeld(page, DEMO_ADMIN);
    const aOrder = [...run.imported, run.aEdit, run.cEdit];
    await until('the first person\'s changes accepted', async () => (await acceptedIds()).has(run.cEdit), 300_000);
    await waitForSynced(page, 120_000);
    await acknowledgeNotices(page, 1);
    await signOut(page);
    await signInAs(page, DEMO_MANAGER);
    await until('the second person\'s changes accepted', async () => (await acceptedIds()).has(run.bEdits[1]!), 120_000);
    await waitForSynced(page, 120_000);
    await assertSentOnceInOrder(new Map([[run.a.id, aOrder], [run.b.id, run.bEdits]]));
    await assertNoticesNameOthers(page);
    await until('the colleague\'s change shown', async () => (await localIdCount(page, 'Company', [run.colleague])) === 1);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('A→B→C: the part in flight goes once under A; B and C each send their own, in order, and A\'s rest when A is back; the notice never names the signed-in account', async () => {
    const app = await openApp(stack);
    const { page } = app;
    const run = await handOverWhileHeld(page, DEMO_OWNER);
    await until('the third person\'s change accepted', async () => (await acceptedIds()).has(run.cEdit), 180_000);
    await waitForSynced(page, 120_000);
    const first = new Set(run.imported.slice(0, 10_000));
    const sent = await acceptedIds();
    assert.ok([...first].every((id) => sent.has(id)), 'the part in flight went up');
    assert.ok(!sent.has(run.aEdit) && !sent.has(run.bEdits[0]!), 'the others\' changes wait for their authors');
    // C is told of A's and B's changes; A, back, of B's. Each sends their own before the next comes.
    for (const [account, others, last] of [[DEMO_ADMIN, 2, run.aEdit], [DEMO_MANAGER, 1, run.bEdits[1]!]] as const) {
      await acknowledgeNotices(page, others);
      await signOut(page);
      await signInAs(page, account);
      await until(`the changes of ${account.email} accepted`, async () => (await acceptedIds()).has(last), 300_000);
    }
    await assertSentOnceInOrder(
      new Map([
        [run.a.id, [...run.imported, run.aEdit]],
        [run.b.id, run.bEdits],
        [run.c.id, [run.cEdit]],
      ]),
    );
    await assertNoticesNameOthers(page);
    app.assertNoPageErrors();
    await app.context.close();
  });
});
