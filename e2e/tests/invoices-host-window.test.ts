// The invoice editor inside the desktop host (WebKitGTK) at 1440 × 900 and 900 × 600: a payment is
// pressed with the real pointer right after the toasts of the one before, the pointer resting on
// "Оплата" all along, and the backend receives both. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { pause } from '../lib/app';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);

type Box = { left: number; top: number; right: number; bottom: number; label: string };
type Layout = { window: { width: number; height: number }; boxes: Box[] };

const { agent, newHome, hostUnderWindowManager, signInOnPage, rows, control, login } = useHostWindowStack('invoices-host', 'empty');

const at = '2026-01-01T00:00:00.000Z';
const SIZES = [
  { width: 1440, height: 900, invoiceId: '00000000-0000-4000-8000-00000000f001', number: 'СЧ-ТОСТ-1440' },
  { width: 900, height: 600, invoiceId: '00000000-0000-4000-8000-00000000f002', number: 'СЧ-ТОСТ-900' },
];

const boxesOf = async (selector: string) => (await agent.send<Layout>('layout', { selector }).catch(() => null))?.boxes ?? [];
const centre = (box: Box) => ({ x: Math.round((box.left + box.right) / 2), y: Math.round((box.top + box.bottom) / 2) });
const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const toastTexts = async () => (await boxesOf('[data-sonner-toast]')).map((box) => box.label);

describe('invoice editor in the desktop host', () => {
  it('takes the next payment pressed at once after the toasts of the one before, the pointer resting on "Оплата"', async () => {
    const { organizationId } = (await login()).user;
    for (const { invoiceId, number } of SIZES) {
      await control('rows', { table: 'Invoice', organizationId, rows: [{ id: invoiceId, number, status: 'SENT', issueDate: at, recurring: 0, createdAt: at, updatedAt: at }] });
      // Lines enough that the payments sit at the foot of the window, under the toasts' corner.
      const lines = Array.from({ length: 8 }, (_, n) => ({ id: `${invoiceId.slice(0, -4)}a${n}${invoiceId.slice(-2)}`, name: `Услуга ${n + 1}`, quantity: 1, price: 125, invoiceId }));
      await control('rows', { table: 'InvoiceItem', organizationId, rows: lines });
    }
    // Under a window manager, as users have it: the window then takes the keyboard when clicked.
    const run = await hostUnderWindowManager(await newHome());
    try {
      await signInOnPage();
      const window = await until('the host window', async () => (await xdotool('search', '--name', '^Norvane CRM$')).stdout.split(/\s+/).find(Boolean));
      const move = ({ x, y }: { x: number; y: number }) => xdotool('mousemove', '--window', window, String(x), String(y));
      const press = async (selector: string) => {
        // Scrolled into view at the nearest edge, as a user scrolls down to it.
        await until(`${selector} in view`, async () => agent.send('rect', { selector }));
        await pause(300);
        const [box] = await until(selector, async () => {
          const found = await boxesOf(selector);
          return found.length > 0 && found;
        });
        await move(centre(box));
        await xdotool('click', '1');
        return box;
      };
      const payments = async (invoiceId: string) => (await rows<Record<string, any>>('InvoicePayment')).filter((row) => row.invoiceId === invoiceId);

      for (const { width, height, invoiceId } of SIZES) {
        await xdotool('windowsize', window, String(width), String(height));
        await until(`the window at ${width} × ${height}`, async () => (await agent.send<Layout>('layout', { selector: 'main' })).window.width === width);
        await until('the invoices tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="invoices"]' }));
        await until('the invoice editor', async () => {
          await agent.send<boolean>('click', { selector: `[data-invoice-row="${invoiceId}"]` });
          return (await boxesOf('[data-slot="invoice-payments"]')).length > 0;
        }, 180_000);
        const amount = '[data-slot="invoice-payments"] input[aria-label="Сумма оплаты"]';
        const pay = '[data-slot="invoice-pay"]';

        // A refused amount first, then a payment of part of the sum: both leave their toasts.
        await press(amount);
        await xdotool('type', '0');
        const button = await press(pay);
        await until('the refusal toast', async () => (await toastTexts()).some((text) => text.includes('Сумма оплаты должна быть больше 0'))).catch(async (error: Error) => {
          const typed = await agent.send<string | null>('value', { selector: amount });
          throw new Error(`${error.message}: the amount field holds ${JSON.stringify(typed)}, toasts ${JSON.stringify(await toastTexts())}, pay button ${JSON.stringify(button)}`);
        });
        await press(amount);
        await xdotool('key', 'ctrl+a');
        await xdotool('type', '300');
        await press(pay);
        await until('the first payment at the backend', async () => (await payments(invoiceId)).length === 1, 60_000);
        await until('the payment toast', async () => (await toastTexts()).some((text) => text.includes('Оплата записана')));
        const toasts = await boxesOf('[data-sonner-toast]');
        // The pointer has not moved since it pressed "Оплата"; the empty field now pays the rest.
        await xdotool('click', '1');
        const stored = await until('the second payment at the backend', async () => {
          const found = await payments(invoiceId);
          return found.length === 2 && found;
        }, 60_000);
        assert.deepEqual(stored.map((payment) => payment.amount).sort((a, b) => a - b), [300, 700], `${width} × ${height}: both payments`);
        assert.ok(toasts.some((toast) => overlaps(toast, button)), `${width} × ${height}: the toasts lay over "Оплата" when it was pressed`);
        await pause(300);
        await until('the list again', async () => agent.send<boolean>('click', { selector: '[data-slot="invoice-back"]' }));
      }
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await run.stop();
    }
  });
});
