import { mkdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { SEED_NAMES, type SeedName } from './seed.js';
import { DevStack } from './server.js';
import { Store } from './store.js';
import { SYNC_LINE_BYTES } from './sync.js';

const here = dirname(fileURLToPath(import.meta.url));

function usage(message: string): never {
  console.error(`devstack: ${message}`);
  console.error('usage: devstack [--port N] [--seed demo|empty|large] [--data DIR] [--fresh] [--test] [--token-ttl SECONDS]');
  process.exit(2);
}

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8787' },
    seed: { type: 'string', default: 'demo' },
    data: { type: 'string' },
    fresh: { type: 'boolean', default: false },
    test: { type: 'boolean', default: false },
    'token-ttl': { type: 'string', default: '300' },
    'keepalive-ms': { type: 'string', default: '10000' },
    'header-timeout-ms': { type: 'string', default: '10000' },
    'body-timeout-ms': { type: 'string', default: '20000' },
  },
  strict: true,
});

const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) usage('--port must be a port number');
const seed = values.seed as SeedName;
if (!SEED_NAMES.includes(seed)) usage(`unknown seed ${values.seed}`);
const tokenTtl = Number(values['token-ttl']);
if (!Number.isInteger(tokenTtl) || tokenTtl < 5) usage('--token-ttl must be a whole number of seconds, at least 5');
const keepaliveMs = Number(values['keepalive-ms']);
if (!Number.isInteger(keepaliveMs) || keepaliveMs < 100) usage('--keepalive-ms must be at least 100');

const headersTimeoutMs = Number(values['header-timeout-ms']);
if (!Number.isInteger(headersTimeoutMs) || headersTimeoutMs < 100) usage('--header-timeout-ms must be at least 100');
const bodyIdleMs = Number(values['body-timeout-ms']);
if (!Number.isInteger(bodyIdleMs) || bodyIdleMs < 100) usage('--body-timeout-ms must be at least 100');

const dataDir = resolve(values.data ?? join(here, '..', 'data'));
if (values.fresh) rmSync(dataDir, { recursive: true, force: true });
mkdirSync(dataDir, { recursive: true });

const store = new Store(join(dataDir, 'devstack.sqlite'));
// Each line is one transaction at the client, which rewrites every index page its rows touch; in
// large lines many rows share those pages, so a first download is quicker in a few large lines.
const OPS_PER_LINE = 10_000;
// Well under the BSON encoder's 17 MiB; the write endpoint refuses a row that would not fit in one line.
const BYTES_PER_LINE = SYNC_LINE_BYTES;
// A stream's first lines are smaller and double up to the bound: with a 4 MiB line first, a new
// client waited over half a second for its first rows. Every extra line costs the client a commit,
// so the ramp is short (1 MiB, 2 MiB, then 4 MiB).
const FIRST_LINE_BYTES = 1024 * 1024;
const stack = new DevStack(store, {
  testMode: values.test,
  syncTokenTtlSeconds: tokenTtl,
  keepaliveMs,
  opsPerLine: OPS_PER_LINE,
  bytesPerLine: BYTES_PER_LINE,
  firstLineBytes: FIRST_LINE_BYTES,
  headersTimeoutMs,
  bodyIdleMs,
});

// A data folder keeps its records across restarts; it is seeded when new or when another seed is asked for.
const current = store.db.prepare("SELECT value FROM meta WHERE key = 'seed'").get() as { value: string } | undefined;
if (current?.value !== seed) {
  stack.seed(seed);
  store.db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('seed', ?)").run(seed);
}

const actualPort = await stack.listen(port);
console.log(`devstack listening on http://127.0.0.1:${actualPort}`);

let stopping = false;
const stop = () => {
  if (stopping) return;
  stopping = true;
  void stack.close().finally(() => {
    store.close();
    process.exit(0);
  });
  setTimeout(() => process.exit(0), 2000).unref();
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
