// One run of the desktop host for a benchmark: a web build that takes orders from a test agent,
// the host embedding it, a fresh home folder; everything is removed afterwards.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startAgent, type Agent } from './agent';
import { buildHost, startHost, type HostRun } from './host';
import { freePort } from './processes';
import { buildWeb, repoRoot } from './stack';

export async function withBenchHost<T>(backendUrl: string, name: string, body: (agent: Agent, host: HostRun) => Promise<T>): Promise<T> {
  const agent = await startAgent(await freePort());
  const dist = join(repoRoot, 'e2e', '.dist', name);
  const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
  await buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url });
  const { binary, restore } = await buildHost(dist);
  const host = startHost(binary, home);
  try {
    await agent.waitForEvent('loaded');
    const result = await body(agent, host);
    if (agent.pageErrors.length > 0) console.log(`page errors: ${agent.pageErrors.join('; ')}`);
    return result;
  } finally {
    await host.stop();
    await agent.close();
    await restore();
    await rm(home, { recursive: true, force: true });
    await rm(dist, { recursive: true, force: true });
  }
}
