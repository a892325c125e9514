// Record benchmark: a 30,000-row import (one local transaction, as the contacts dialog writes it)
// goes up in three parts of 10,000 entries, in headless Chromium and in the desktop host's window.
// For each part: the time from the moment its write answer reached the page to the moment the
// page's write-in-flight mark went, which is when what the answer settled is committed; a close of
// the desktop window that ends in between sends the part again at the next start. The page's fetch
// and root are watched from outside the upload path (web/testing/e2e-record-bench.ts), so the same
// script measures any version of it. The second part's answer meets the download of the first
// part's rows coming back, which holds the database meanwhile.
//   bash bench/upload-record/run.sh [--rounds N] [--engine both|chromium|host]
import { cpus, loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openPersistentApp, signIn, startStack } from '../../e2e/lib/stack';

const ROWS = 30_000;

type Part = { chars: number; recordMs: number };

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '3' }, engine: { type: 'string', default: 'both' } } });
const ROUNDS = Number(options.rounds);
const engines = options.engine === 'both' ? ['chromium', 'host'] : [options.engine];

const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');
const fmt = (ms: number) => ms.toFixed(0).padStart(6);
const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 250));
};

function report(engine: string, rounds: Part[][]): void {
  console.log(`\n${engine}: ${ROWS} rows in parts of 10,000 entries (load ${load()} on ${cpus().length} cores)`);
  console.log('round  part  body chars  answer → record ms');
  rounds.forEach((parts, round) =>
    parts.forEach((part, index) => console.log(`${String(round + 1).padStart(5)}  ${String(index + 1).padStart(4)}  ${String(part.chars).padStart(10)}  ${fmt(part.recordMs)}`)),
  );
  for (let index = 0; index < 3; index++) {
    const times = rounds.map((parts) => parts[index]?.recordMs ?? Number.NaN).sort((a, b) => a - b);
    console.log(`${engine} part ${index + 1}: median ${fmt(times[Math.floor(times.length / 2)]!)} ms, max ${fmt(times[times.length - 1]!)} ms`);
  }
}

const stack = await startStack();
try {
  if (engines.includes('chromium')) {
    const app = await openPersistentApp(stack);
    try {
      await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
      await waitForSynced(app.page);
      await waitForHooks(app.page);
      const rounds: Part[][] = [];
      for (let round = 0; round < ROUNDS; round++) rounds.push(await app.page.evaluate((rows) => (window as any).norvaneE2E.benchUploadRecord(rows), ROWS));
      report('Chromium', rounds);
    } finally {
      await app.dispose();
    }
  }
  if (engines.includes('host')) {
    const rounds = await withBenchHost(stack.backendUrl, 'bench-upload-record', async (agent) => {
      await agent.send('signIn', DEMO_OWNER);
      await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
      const all: Part[][] = [];
      for (let round = 0; round < ROUNDS; round++) all.push(await agent.send<Part[]>('benchUploadRecord', { count: ROWS }, 900_000));
      return all;
    });
    report('desktop host (WebKitGTK)', rounds);
  }
} finally {
  await stack.stop();
}
