// The deals board inside the desktop host (WebKitGTK) against the devstack: a card dragged with the
// real pointer from one stage column to another lands there, with its feed entry. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { pause } from '../lib/app';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);

type Rect = { x: number; y: number; width: number; height: number; innerWidth: number; innerHeight: number; ratio: number };

const { agent, newHome, hostLoaded, signInOnPage, rows, control, login } = useHostWindowStack('deals-host');

/** The window's origin on the X screen, with the web view filling its lower part. */
async function viewOrigin(view: Rect): Promise<{ x: number; y: number }> {
  const { stdout: found } = await xdotool('search', '--name', '^Norvane CRM$');
  const id = found.split(/\s+/).find(Boolean);
  assert.ok(id, 'the host window');
  const { stdout } = await xdotool('getwindowgeometry', '--shell', id);
  const geometry = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  const height = Number(geometry.HEIGHT);
  return { x: Number(geometry.X), y: Number(geometry.Y) + Math.max(0, height - Math.round(view.innerHeight * view.ratio)) };
}

describe('deals board in the desktop host', () => {
  it('moves a card to another column under the real pointer and stores its feed entry', async () => {
    // The demo holds two organisations: the owner's default pipeline is the one the board shows.
    const { organizationId } = (await login()).user;
    const [pipeline] = (await rows<Record<string, any>>('Pipeline'))
      .filter((p) => p.isDefault === 1 && p.organizationId === organizationId)
      .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
    const open = (await rows<Record<string, any>>('Stage'))
      .filter((s) => s.pipelineId === pipeline.id && s.type === 'OPEN')
      .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
    assert.ok(open.length >= 2, 'two open stages in the demo pipeline');
    const [from, to] = open;
    const dealId = '00000000-0000-4000-8000-00000000d001';
    await control('rows', {
      table: 'Deal',
      organizationId: pipeline.organizationId,
      rows: [{ id: dealId, title: 'Перетащи меня', budget: 1000, budgetCurrency: 'RUB', stageId: from.id, pipelineId: pipeline.id,
        stageChangedAt: new Date().toISOString(), createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2099-01-01T00:00:00.000Z' }],
    });

    const host = await hostLoaded(await newHome());
    try {
      await signInOnPage();
      await until('the deals tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="deals"]' }));

      const card = `[data-slot="deal-card"][data-deal-id="${dealId}"] [data-slot="deal-budget"]`;
      const target = `[data-slot="deal-column"][data-stage-id="${to.id}"]`;
      const source = await until('the card', async () => agent.send<Rect | null>('rect', { selector: card }), 180_000).catch(async (error: Error) => {
        const main = await agent.send<string | null>('text', { selector: 'main' }).catch(() => null);
        const sync = await agent.send('syncStatus').catch(() => null);
        throw new Error(`${error.message}\nmain: ${main}\nsync: ${JSON.stringify(sync)}\npage errors: ${agent.pageErrors.join('; ')}\nhost output:\n${host.output()}`);
      });
      const column = await until('the target column', async () => agent.send<Rect | null>('rect', { selector: target }));
      const origin = await viewOrigin(source);
      const at = (rect: Rect, fy = 0.5) => ({
        x: Math.round(origin.x + (rect.x + Math.min(rect.width / 2, 20)) * rect.ratio),
        y: Math.round(origin.y + (rect.y + rect.height * fy) * rect.ratio),
      });
      const start = at(source);
      const end = { x: Math.round(origin.x + (column.x + column.width / 2) * column.ratio), y: Math.round(origin.y + (column.y + 60) * column.ratio) };

      await xdotool('mousemove', String(start.x), String(start.y));
      await pause(200);
      await xdotool('mousedown', '1');
      // GTK starts a drag after the pointer has moved past its threshold; then it follows the motion.
      for (let step = 1; step <= 20; step += 1) {
        const x = Math.round(start.x + ((end.x - start.x) * step) / 20);
        const y = Math.round(start.y + ((end.y - start.y) * step) / 20);
        await xdotool('mousemove', String(x), String(y));
        await pause(50);
      }
      await pause(300);
      await xdotool('mouseup', '1');

      const moved = await until('the move at the backend', async () => {
        const deal = (await rows<Record<string, any>>('Deal')).find((d) => d.id === dealId);
        return deal?.stageId === to.id && deal;
      });
      assert.equal(moved.closedAt, null);
      const entries = (await rows<Record<string, any>>('DealActivity')).filter((a) => a.dealId === dealId);
      assert.deepEqual(entries.map((a) => [a.type, a.message]), [['STAGE_CHANGED', `→ ${to.name}`]]);
      await until('the card in its new column', async () =>
        agent.send<boolean>('click', { selector: `${target} [data-slot="deal-card"][data-deal-id="${dealId}"] [data-slot="deal-budget"]` }),
      );
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
