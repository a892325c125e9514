import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { addressGroup, PasswordCheckGate, SignInThrottle, type ThrottleLimits } from '../src/sign-in-throttle.js';

/** A throttle on a clock the test moves; `attempt` says whether it was let through and settles it. */
function throttle(limits: Partial<ThrottleLimits> = {}) {
  let now = 1_000_000;
  const subject = new SignInThrottle(() => now, limits);
  return {
    subject,
    advance: (ms: number) => (now += ms),
    attempt(outcome: 'fail' | 'ok', email = 'anna@firm.example', address = '10.0.0.1'): boolean {
      const attempt = subject.begin(email, address);
      if (!attempt) return false;
      if (outcome === 'fail') attempt.failed();
      else attempt.succeeded();
      return true;
    },
  };
}

describe('sign-in throttle', () => {
  test('five failures are free; then 1 s after the last one, doubling with each failure up to 60 s', () => {
    const t = throttle();
    for (let i = 0; i < 5; i++) assert.equal(t.attempt('fail'), true, `failure ${i + 1}`);
    // [wait after this many failures, in ms]
    const waits: [failures: number, ms: number][] = [[5, 1000], [6, 2000], [7, 4000], [8, 8000], [9, 16000], [10, 32000], [11, 60000], [12, 60000]];
    for (const [failures, ms] of waits) {
      assert.equal(t.attempt('ok'), false, `right password at once after ${failures} failures`);
      t.advance(ms - 1);
      assert.equal(t.attempt('ok'), false, `1 ms before the end of the wait after ${failures} failures`);
      t.advance(1);
      if (failures < 12) assert.equal(t.attempt('fail'), true, `after the wait of ${ms} ms`);
    }
    assert.equal(t.attempt('ok'), true, 'the right password once the wait has passed');
  });

  test('a success clears the e-mail: five free failures again', () => {
    const t = throttle();
    for (let i = 0; i < 5; i++) t.attempt('fail');
    t.advance(1000);
    assert.equal(t.attempt('ok'), true);
    for (let i = 0; i < 5; i++) assert.equal(t.attempt('fail'), true, `failure ${i + 1} after the success`);
    assert.equal(t.attempt('ok'), false);
  });

  test('the e-mail is matched without regard to case and surrounding spaces, and waits from any address', () => {
    const t = throttle();
    for (let i = 0; i < 5; i++) t.attempt('fail', 'anna@firm.example', `10.0.0.${i}`);
    assert.equal(t.attempt('ok', ' Anna@Firm.Example ', '10.0.0.99'), false);
    assert.equal(t.attempt('ok', 'olga@firm.example', '10.0.0.99'), true, 'another e-mail goes on');
  });

  test('an address gets twenty failures over any e-mails; a success does not clear them; others go on', () => {
    const t = throttle();
    for (let i = 0; i < 19; i++) assert.equal(t.attempt('fail', `guess${i}@firm.example`), true);
    assert.equal(t.attempt('ok', 'own@firm.example'), true, 'a success from the address');
    assert.equal(t.attempt('fail', 'guess19@firm.example'), true, 'the twentieth failure');
    assert.equal(t.attempt('ok', 'fresh@firm.example'), false, 'the address waits');
    assert.equal(t.attempt('ok', 'fresh@firm.example', '10.0.0.2'), true, 'another address goes on');
    t.advance(1000);
    assert.equal(t.attempt('ok', 'fresh@firm.example'), true);
  });

  test('guesses sent side by side count before their answers come', () => {
    const t = throttle();
    const begun = Array.from({ length: 10 }, () => t.subject.begin('anna@firm.example', '10.0.0.1'));
    assert.equal(begun.filter(Boolean).length, 5);
    for (const attempt of begun) attempt?.failed();
  });

  test('failures are forgotten after 15 minutes without one', () => {
    const t = throttle();
    for (let i = 0; i < 7; i++) {
      t.attempt('fail');
      t.advance(60_000);
    }
    t.advance(15 * 60_000);
    for (let i = 0; i < 5; i++) assert.equal(t.attempt('fail'), true, `failure ${i + 1} after the pause`);
  });
});

describe('address groups', () => {
  const cases: [address: string, group: string][] = [
    ['127.0.0.1', 'loopback'],
    ['127.45.6.7', 'loopback'],
    ['::ffff:127.0.0.1', 'loopback'],
    ['::FFFF:127.9.9.9', 'loopback'],
    ['::ffff:7f00:2', 'loopback'],
    ['::1', 'loopback'],
    ['10.0.0.1', '10.0.0.1'],
    ['::ffff:10.0.0.1', '10.0.0.1'],
    ['128.0.0.1', '128.0.0.1'],
    ['2001:db8:1:2:3:4:5:6', '2001:db8:1:2::/64'],
    ['2001:db8:1:2::ffff', '2001:db8:1:2::/64'],
    ['2001:0DB8:0001:0002:0000:0000:0000:0001', '2001:db8:1:2::/64'],
    ['2001:db8:1:3::1', '2001:db8:1:3::/64'],
    ['fe80::1%eth0', 'fe80:0:0:0::/64'],
    ['', 'other:'],
  ];
  for (const [address, group] of cases) test(`${JSON.stringify(address)} counts as ${group}`, () => assert.equal(addressGroup(address), group));

  test('every loopback address, IPv4-mapped ones included, shares one allowance of twenty', () => {
    const t = throttle();
    for (let i = 0; i < 20; i++) assert.equal(t.attempt('fail', `guess${i}@firm.example`, `127.0.0.${i + 1}`), true, `guess ${i + 1}`);
    assert.equal(t.attempt('fail', 'next@firm.example', '127.200.0.1'), false);
    assert.equal(t.attempt('fail', 'next@firm.example', '::ffff:127.0.0.1'), false);
    assert.equal(t.attempt('fail', 'next@firm.example', '::1'), false);
    assert.equal(t.attempt('ok', 'next@firm.example', '192.168.1.10'), true, 'another address goes on');
  });

  test('an IPv6 /64 is one address: the next guess from another host of it waits', () => {
    const t = throttle();
    for (let i = 0; i < 20; i++) assert.equal(t.attempt('fail', `guess${i}@firm.example`, `2001:db8:1:2::${(i + 1).toString(16)}`), true);
    assert.equal(t.attempt('fail', 'next@firm.example', '2001:db8:1:2:ffff:ffff:ffff:ffff'), false);
    assert.equal(t.attempt('fail', 'next@firm.example', '2001:db8:1:3::1'), true, 'the neighbouring /64 goes on');
  });
});

describe('sign-in throttle memory', () => {
  test('a burst of 10,500 fresh e-mails keeps the keys bounded and does not drop a key that waits', () => {
    const t = throttle();
    for (let i = 0; i < 5; i++) t.attempt('fail', 'anna@firm.example', '10.0.0.1');
    assert.equal(t.attempt('ok', 'anna@firm.example', '10.0.0.1'), false);
    for (let i = 0; i < 10_500; i++) t.attempt('fail', `fresh${i}@spam.example`, `10.${(i >> 16) & 255}.${(i >> 8) & 255}.${i & 255}`);
    assert.ok(t.subject.size <= 10_000, `${t.subject.size} keys`);
    assert.equal(t.attempt('ok', 'anna@firm.example', '192.168.0.1'), false, 'still waiting after the burst');
    t.advance(1000);
    assert.equal(t.attempt('ok', 'anna@firm.example', '192.168.0.1'), true);
  });

  test('when every kept key waits, a new one is refused uncounted; once the waits end it goes on', () => {
    const t = throttle({ maxKeys: 2, emailFree: 1, addressFree: 1 });
    assert.equal(t.attempt('fail', 'anna@firm.example', '10.0.0.1'), true);
    const refused = t.subject.begin('olga@firm.example', '10.0.0.2');
    assert.equal(refused?.refused, true);
    assert.equal(t.attempt('ok', 'anna@firm.example', '10.0.0.1'), false, 'the waiting keys are kept');
    t.advance(1000);
    const next = t.subject.begin('olga@firm.example', '10.0.0.2');
    assert.equal(next?.refused, false);
    assert.equal(t.subject.size, 2);
  });
});

describe('password checks at once', () => {
  /** A check that finishes when the test says so. */
  function pending() {
    const checks: { address: string; finish: () => void }[] = [];
    const started: string[] = [];
    const check = (address: string, label: string) => () =>
      new Promise<void>((resolve) => {
        started.push(label);
        checks.push({ address, finish: resolve });
      });
    const settle = async () => {
      for (let i = 0; i < 5; i++) await Promise.resolve();
    };
    return { checks, started, check, settle };
  }

  test('a few run at once; waiting ones take turns by address group; past the bounds they are turned away', async () => {
    const gate = new PasswordCheckGate({ running: 2, queued: 3, perGroup: 2 });
    const p = pending();
    const runs = [
      gate.run('10.0.0.1', p.check('10.0.0.1', 'a1')),
      gate.run('10.0.0.1', p.check('10.0.0.1', 'a2')),
      gate.run('10.0.0.1', p.check('10.0.0.1', 'a3')),
      gate.run('10.0.0.2', p.check('10.0.0.2', 'b1')),
      gate.run('10.0.0.2', p.check('10.0.0.2', 'b2')),
      gate.run('10.0.0.3', p.check('10.0.0.3', 'c1')),
      gate.run('10.0.0.4', p.check('10.0.0.4', 'd1')),
    ];
    assert.deepEqual(runs.map((run) => (typeof run === 'string' ? run : 'runs')), ['runs', 'runs', 'group', 'runs', 'runs', 'runs', 'all']);
    await p.settle();
    assert.deepEqual(p.started, ['a1', 'a2']);
    // Groups b and c waited; each freed slot goes to the next group in turn, not to the first comer's group.
    p.checks[0]!.finish();
    await p.settle();
    p.checks[1]!.finish();
    await p.settle();
    assert.deepEqual(p.started, ['a1', 'a2', 'b1', 'c1']);
    p.checks[2]!.finish();
    await p.settle();
    assert.deepEqual(p.started, ['a1', 'a2', 'b1', 'c1', 'b2']);
    for (const check of p.checks.slice(3)) check.finish();
    await Promise.all(runs.filter((run) => typeof run !== 'string'));
    assert.notEqual(typeof gate.run('10.0.0.4', async () => undefined), 'string', 'room again');
  });
});
