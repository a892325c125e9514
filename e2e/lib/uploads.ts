// Helpers of the end-to-end tests of uploads: local writes, imports and what the backend received.
import type { Page } from 'playwright-core';
import { localRows } from './app';
import { dialogTitled, goToTab } from './records';
import type { WriteRecord } from './stack';

export const accepted = (writes: WriteRecord[]) => writes.filter((w) => w.status >= 200 && w.status < 300);

/** Runs statements on the signed-in organisation's database; `offline` first disconnects it. */
export async function writeLocally(page: Page, statements: [string, unknown[]][], offline = false): Promise<void> {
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

/**
 * Inserts `n` contacts in one transaction, as an import does; answers their ids in insert order.
 * The row at `bad`, if given, has a position larger than the backend takes.
 */
export async function insertContacts(page: Page, n: number, prefix: string, bad = -1): Promise<string[]> {
  return page.evaluate(
    async ({ n, prefix, bad }) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const at = '2025-03-04T09:10:11.123Z';
      const rows = Array.from({ length: n }, (_, i) => [
        `${prefix}-${String(i).padStart(6, '0')}`,
        `Имя ${i}`,
        'Импортова',
        `c${i}@import.test`,
        i === bad ? 'x'.repeat(1_100_000) : null,
        at,
        at,
      ]);
      await db.writeTransaction((tx: any) =>
        tx.executeBatch('INSERT INTO "Contact" (id, firstName, lastName, email, position, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)', rows),
      );
      return rows.map((row) => row[0] as string);
    },
    { n, prefix, bad },
  );
}

export const userOf = (page: Page) => page.evaluate(() => (window as any).norvaneE2E.getUser() as { id: string; email: string });

export const opsOf = (write: WriteRecord) => ((write.body as { ops?: { op: string; table: string; id: string; data: unknown }[] } | null)?.ops ?? []);

export async function signOut(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Выйти', exact: true }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Выйти', exact: true }).click();
  await page.getByRole('button', { name: 'Войти' }).waitFor();
}

export async function count(page: Page, table: string): Promise<number> {
  const [row] = await localRows<{ n: number }>(page, `SELECT count(*) AS n FROM "${table}"`);
  return row.n;
}

/** Imports contacts from a CSV file (first name, last name, e-mail a line) through the contacts tab's dialog. */
export async function importContactsFile(page: Page, name: string, lines: readonly string[]): Promise<void> {
  await goToTab(page, 'contacts');
  await page.getByRole('button', { name: 'Импорт' }).click();
  const dialog = dialogTitled(page, 'Импорт контактов из CSV');
  await dialog.locator('input[type="file"]').setInputFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(`Имя,Фамилия,Email\n${lines.join('\n')}\n`) });
  await dialog.getByText(`Файл: ${name} · строк: ${lines.length}`).waitFor({ timeout: 120_000 });
  await dialog.getByRole('button', { name: 'Импортировать' }).click();
  await page.getByText(`Импортировано: ${lines.length}`).waitFor({ timeout: 300_000 });
}
