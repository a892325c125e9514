import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { SignInThrottle } from '../src/sign-in-throttle.js';

/** A throttle on a clock the test moves; `attempt` says whether it was let through and settles it. */
function throttle() {
  let now = 1_000_000;
  const subject = new SignInThrottle(() => now);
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
