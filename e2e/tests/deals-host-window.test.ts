// The deals board inside the desktop host (WebKitGTK) against the devstack: a card dragged with the
// real pointer from one stage column to another lands there, with its feed entry. Run under xvfb-run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { startAgent, type Agent } from '../lib/agent';
import { DEMO_OWNER } from '../lib/demo';
import { buildHost, startHost } from '../lib/host';
import { freePort, type Service } from '../lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../lib/stack';
import { until } from '../lib/wait';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Rect = { x: number; y: number; width: number; height: number; innerWidth: number; innerHeight: number; ratio: number };

let agent: Agent;
let devstack: Service;
let backendUrl: string;
let binary: string;
let restoreHostBuild: (() => Promise<void>) | undefined;
let dataDir: string;
let home: string;
const dist = join(repoRoot, 'e2e', '.dist', 'deals-host');

async function control(path: string, body?: unknown): Promise<any> {
  const response = await fetch(`${backendUrl}/__test/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`/__test/${path}: ${response.status}`);
  const text = await response.text();
  return text ? JSON.parse(text) : null;
}

before(async () => {
  const backendPort = await freePort();
  backendUrl = `http://127.0.0.1:${backendPort}`;
  agent = await startAgent(await freePort());
  dataDir = await mkdtemp(join(tmpdir(), 'norvane-deals-host-'));
  home = await mkdtemp(join(tmpdir(), 'norvane-deals-home-'));
  [devstack] = await Promise.all([
    startDevstack(backendPort, dataDir),
    buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url }),
  ]);
  ({ binary, restore: restoreHostBuild } = await buildHost(dist));
});

after(async () => {
  await restoreHostBuild?.();
  await agent?.close();
  await devstack?.stop();
  for (const dir of [dataDir, home, dist]) if (dir) await rm(dir, { recursive: true, force: true });
});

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
    const [pipeline] = ((await control('rows?table=Pipeline')) as Record<string, any>[])
      .filter((p) => p.isDefault === 1)
      .sort((a, b) => a.order - b.order || String(a.id).localeCompare(String(b.id)));
    const open = ((await control('rows?table=Stage')) as Record<string, any>[])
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

    const host = startHost(binary, home);
    try {
      await agent.waitForEvent('loaded', 1, 60_000).catch((error: Error) => {
        throw new Error(`${error.message}\nhost output:\n${host.output()}`);
      });
      await until('the sign-in screen', async () => (await agent.send<{ signInShown: boolean }>('dom')).signInShown);
      await agent.send('submitSignIn', DEMO_OWNER);
      await until('the shell', async () => (await agent.send<{ navigation: boolean }>('dom')).navigation);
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
        const deal = ((await control('rows?table=Deal')) as Record<string, any>[]).find((d) => d.id === dealId);
        return deal?.stageId === to.id && deal;
      });
      assert.equal(moved.closedAt, null);
      const entries = ((await control('rows?table=DealActivity')) as Record<string, any>[]).filter((a) => a.dealId === dealId);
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
