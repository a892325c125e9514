import assert from 'node:assert/strict';
import type { IncomingMessage } from 'node:http';
import { PassThrough } from 'node:stream';
import { afterEach, beforeEach, describe, mock, test } from 'node:test';
import { HttpError, nestsDeeper, readBody } from '../src/http-io.js';

/** A request whose body the test sends piece by piece, on a clock the test moves. */
function request() {
  const body = new PassThrough();
  return { req: Object.assign(body, { headers: {} }) as unknown as IncomingMessage, body };
}

const deadlines = { bodyIdleMs: 1000, bodyMs: 5000 };

/** What the read came to so far: still reading, the body, or the refusal's status and answer. */
function watch(read: Promise<Buffer>): () => 'reading' | Buffer | HttpError {
  let outcome: 'reading' | Buffer | HttpError = 'reading';
  read.then(
    (buffer) => (outcome = buffer),
    (error: HttpError) => (outcome = error),
  );
  return () => outcome;
}

function refusal(outcome: 'reading' | Buffer | HttpError): HttpError {
  assert.ok(outcome instanceof HttpError, `no refusal: ${String(outcome)}`);
  return outcome;
}

const settle = () => new Promise<void>((resolve) => setImmediate(resolve));

describe('body deadlines', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  test('a body that stops is cut with 408 once it has paused for the idle deadline', async () => {
    const { req, body } = request();
    const outcome = watch(readBody(req, 1024, deadlines));
    body.write('{"ops":');
    await settle();
    mock.timers.tick(999);
    await settle();
    assert.equal(outcome(), 'reading');
    mock.timers.tick(1);
    await settle();
    const refused = refusal(outcome());
    assert.deepEqual([refused.status, refused.body], [408, { ok: false, error: 'Body stalled', limit: 1000 }]);
  });

  test('a body that trickles within the idle deadline is cut once it has taken the whole deadline', async () => {
    const { req, body } = request();
    const outcome = watch(readBody(req, 1024, deadlines));
    for (let elapsed = 0; elapsed < 4900; elapsed += 700) {
      body.write('x');
      await settle();
      mock.timers.tick(700);
      await settle();
      if (elapsed + 700 < 5000) assert.equal(outcome(), 'reading', `after ${elapsed + 700} ms`);
    }
    mock.timers.tick(200);
    await settle();
    const refused = refusal(outcome());
    assert.deepEqual([refused.status, refused.body], [408, { ok: false, error: 'Body too slow', limit: 5000 }]);
  });

  test('a body sent in time is read whole, and no timer is left behind', async () => {
    const { req, body } = request();
    const outcome = watch(readBody(req, 1024, deadlines));
    body.write('{"ok":');
    mock.timers.tick(900);
    body.end('true}');
    await settle();
    assert.deepEqual(outcome(), Buffer.from('{"ok":true}'));
    mock.timers.tick(10_000);
    await settle();
    assert.deepEqual(outcome(), Buffer.from('{"ok":true}'));
  });
});

describe('JSON nesting before parsing', () => {
  const cases: [name: string, text: string, limit: number, deeper: boolean][] = [
    ['a write: body, ops, operation, data', '{"ops":[{"op":"PUT","data":{"title":"x"}}]}', 4, false],
    ['a value nested one more', '{"ops":[{"op":"PUT","data":{"title":{"x":1}}}]}', 4, true],
    ['brackets inside a text do not count', '{"ops":[{"data":{"title":"[[[[{{{{"}}]}', 4, false],
    ['an escaped quote does not end the text', '{"ops":[{"data":{"title":"\\"[[[[[["}}]}', 4, false],
    ['an escaped backslash before the closing quote', '{"a":"\\\\"}[[[[[', 4, true],
    ['closing brackets first do not make room', ']]]]]]]][[[[[', 4, true],
    ['nothing but brackets', '['.repeat(8 * 1024 * 1024), 4, true],
    ['Cyrillic text', '{"title":"Задача [в работе]"}', 1, false],
  ];
  for (const [name, text, limit, deeper] of cases) {
    test(`${name}: ${deeper ? 'deeper than' : 'within'} ${limit}`, () => assert.equal(nestsDeeper(Buffer.from(text), limit), deeper));
  }
});
