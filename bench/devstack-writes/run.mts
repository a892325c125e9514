// Write benchmark: 100,000 task rows of about 750 bytes sent as a client sends a large import, in requests at the
// write endpoint's bound of 10,000 operations, one after another; the time to the last row at the backend, and
// the health check's latency while they apply.
//   npm --prefix devstack run bench:writes
import { randomUUID } from 'node:crypto';
import { login, startDevStack } from '../../devstack/test/support/devstack.js';

const ROWS = 100_000;
const PER_REQUEST = 10_000;

const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const ms = (value: number) => `${value.toFixed(1)} ms`;

const stack = await startDevStack(['--seed', 'empty']);
try {
  const { token } = await login(stack, 'member@demo.norvane.test');
  const bodies = Array.from({ length: ROWS / PER_REQUEST }, (_, r) =>
    JSON.stringify({
      ops: Array.from({ length: PER_REQUEST }, (_, i) => ({
        op: 'PUT',
        table: 'Task',
        id: randomUUID(),
        data: { title: `Импорт ${r * PER_REQUEST + i}`, description: 'ж'.repeat(300), status: 'TODO', priority: 'MEDIUM' },
      })),
    }),
  );
  const idle: number[] = [];
  for (let i = 0; i < 50; i++) {
    const started = performance.now();
    await stack.call('GET', '/api/health');
    idle.push(performance.now() - started);
  }

  let done = false;
  const started = performance.now();
  const sending = (async () => {
    for (const body of bodies) {
      const res = await fetch(`${stack.base}/api/powersync/write`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
        body,
      });
      if (res.status !== 200) throw new Error(`write answered ${res.status}: ${await res.text()}`);
    }
  })().finally(() => (done = true));
  // Awaited below, after the health loop; meanwhile a failure must not count as unhandled.
  sending.catch(() => undefined);
  const busy: number[] = [];
  while (!done) {
    const before = performance.now();
    await stack.call('GET', '/api/health');
    busy.push(performance.now() - before);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  await sending;
  const totalMs = performance.now() - started;
  const stored = (await stack.call('GET', '/__test/stats')).body.lastOpId as number;

  const idleSorted = sorted(idle);
  const busySorted = sorted(busy);
  console.log(`rows written:                 ${ROWS} in ${bodies.length} requests of ${(Buffer.byteLength(bodies[0]!) / 1024 / 1024).toFixed(1)} MiB (${stored} operations logged)`);
  console.log(`time to the last row stored:  ${(totalMs / 1000).toFixed(2)} s (${Math.round(ROWS / (totalMs / 1000))} rows/s)`);
  console.log(`health check, idle:           median ${ms(idleSorted[idleSorted.length >> 1]!)}`);
  console.log(
    `health check, while applying: median ${ms(busySorted[busySorted.length >> 1]!)}, p90 ${ms(busySorted[Math.floor(busySorted.length * 0.9)]!)}, max ${ms(busySorted.at(-1)!)} (${busy.length} checks)`,
  );
} finally {
  await stack.stop();
}
