// Sign-in benchmark: how long the login endpoint takes for a wrong password, an unknown e-mail and the right
// password (the first two should match), and how long a health check waits while sign-ins are hashing.
//   npm --prefix devstack run bench:login
import { startDevStack } from '../../devstack/test/support/devstack.js';

const ROUNDS = 40;
const CONCURRENT = 16;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p90 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)]!;
const ms = (value: number) => `${value.toFixed(1)} ms`;

const stack = await startDevStack(['--seed', 'empty']);
try {
  // The rounds repeat wrong passwords far past the throttle; measured here is the password check itself.
  await stack.call('POST', '/__test/sign-in-throttle', { on: false });
  const timed = async (body: unknown) => {
    const started = performance.now();
    await stack.call('POST', '/api/desktop/login', body);
    return performance.now() - started;
  };
  const cases: [string, { email: string; password: string }][] = [
    ['known e-mail, wrong password', { email: 'owner@demo.norvane.test', password: 'wrong' }],
    ['unknown e-mail', { email: 'nobody@demo.norvane.test', password: 'wrong' }],
    ['right password', { email: 'owner@demo.norvane.test', password: 'demo1234' }],
  ];
  for (const [, body] of cases) await timed(body);
  // Rounds interleave the cases, so that a change of load on the machine falls on all of them alike.
  const times = cases.map((): number[] => []);
  for (let i = 0; i < ROUNDS; i++) {
    for (const [index, [, body]] of cases.entries()) times[index]!.push(await timed(body));
  }
  for (const [index, [name]] of cases.entries()) {
    console.log(`${name.padEnd(30)} median ${ms(median(times[index]!))}, p90 ${ms(p90(times[index]!))}`);
  }

  const idle: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const started = performance.now();
    await stack.call('GET', '/api/health');
    idle.push(performance.now() - started);
  }
  const busy: number[] = [];
  const logins = Array.from({ length: CONCURRENT }, () => timed(cases[0]![1]));
  for (let i = 0; i < 10; i++) {
    const started = performance.now();
    await stack.call('GET', '/api/health');
    busy.push(performance.now() - started);
  }
  await Promise.all(logins);
  console.log(`health check, idle               median ${ms(median(idle))}`);
  console.log(`health check, ${CONCURRENT} sign-ins running median ${ms(median(busy))}, max ${ms(Math.max(...busy))}`);
} finally {
  await stack.stop();
}
