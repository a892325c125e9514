import { describe, expect, it } from 'vitest';
import { FULL_SIZE, isWriteUrl, judgeAnswer, nextPartSize, type AnswerFacts, type Judgement, type PartFacts, type PartSize } from '../upload-answer';

const KIB = 1024;
const part = (facts: Partial<PartFacts> = {}): PartFacts => ({ ops: 1, bytes: KIB, connected: true, failures: 1, largestAcceptedBytes: 0, ...facts });
const answer = (status: number, facts: Partial<Extract<AnswerFacts, { reached: true }>> = {}): AnswerFacts => ({
  reached: true,
  status,
  redirected: false,
  atWriteUrl: true,
  refusal: null,
  ...facts,
});
const lost: AnswerFacts = { reached: false };

describe('judgeAnswer of an answer that came', () => {
  it.each<[string, AnswerFacts, Partial<PartFacts>, Judgement]>([
    ['a 200', answer(200), {}, { verdict: 'accepted' }],
    ['a gateway\'s own 204 page', answer(204), { ops: 9 }, { verdict: 'accepted' }],
    ['a 500', answer(500, { refusal: 'boom' }), {}, { verdict: 'retry' }],
    ['a 401', answer(401, { refusal: 'Unauthorized' }), {}, { verdict: 'retry' }],
    ['a 405', answer(405), {}, { verdict: 'retry' }],
    ['the backend\'s 403 for one operation', answer(403, { refusal: 'only an owner' }), {}, { verdict: 'set aside', error: 'only an owner' }],
    ['the backend\'s 400 for several', answer(400, { refusal: 'bad row' }), { ops: 3 }, { verdict: 'split', shrink: false }],
    ['an HTML 403 of a proxy', answer(403), {}, { verdict: 'retry' }],
    ['an HTML 400 for several', answer(400), { ops: 3 }, { verdict: 'retry' }],
    ['an HTML 413 for several', answer(413), { ops: 2 }, { verdict: 'split', shrink: true }],
    ['the backend\'s 413 for several', answer(413, { refusal: 'Body too large' }), { ops: 10_000 }, { verdict: 'split', shrink: true }],
    ['an HTML 413 for one operation', answer(413), {}, { verdict: 'set aside', error: null }],
    ['the backend\'s 413 for one operation', answer(413, { refusal: 'Body too large' }), {}, { verdict: 'set aside', error: 'Body too large' }],
    ['a 200 after a 307 to the write URL', answer(200, { redirected: true }), {}, { verdict: 'accepted' }],
    ['a 200 after a redirect elsewhere', answer(200, { redirected: true, atWriteUrl: false }), {}, { verdict: 'unreached' }],
    ['a refusal after a redirect to the write URL', answer(403, { redirected: true, refusal: 'x' }), {}, { verdict: 'unreached' }],
    ['a 413 after a redirect to the write URL', answer(413, { redirected: true }), { ops: 4 }, { verdict: 'unreached' }],
    ['a 500 after a redirect', answer(500, { redirected: true }), {}, { verdict: 'unreached' }],
  ])('%s', (_name, facts, partFacts, judgement) => {
    expect(judgeAnswer(facts, part(partFacts))).toEqual(judgement);
  });
});

describe('judgeAnswer of a request that failed at transport level', () => {
  const large = { bytes: 2 * 1024 * KIB, largestAcceptedBytes: 900 * KIB };
  it.each<[string, Partial<PartFacts>, Judgement['verdict']]>([
    ['several operations, twice in a row', { ops: 8, failures: 2 }, 'unreached'],
    ['several operations, three times in a row', { ops: 8, failures: 3 }, 'split'],
    ['several operations, three times while the stream is down', { ops: 8, failures: 3, connected: false }, 'unreached'],
    ['one large operation, four times', { ...large, failures: 4 }, 'unreached'],
    ['one large operation, five times', { ...large, failures: 5 }, 'set aside'],
    ['one large operation, five times while the stream is down', { ...large, failures: 5, connected: false }, 'unreached'],
    ['one operation no larger than an accepted part', { bytes: 900 * KIB, largestAcceptedBytes: 900 * KIB, failures: 9 }, 'unreached'],
    ['one operation at the 64 KiB floor, nothing accepted yet', { bytes: 64 * KIB, failures: 9 }, 'unreached'],
    ['one operation just over the floor, nothing accepted yet', { bytes: 64 * KIB + 1, failures: 5 }, 'set aside'],
  ])('%s: %s', (_name, partFacts, verdict) => {
    expect(judgeAnswer(lost, part(partFacts)).verdict).toBe(verdict);
  });

  it('halves what failed for its size, and sets aside with the caller\'s text', () => {
    expect(judgeAnswer(lost, part({ ops: 8, failures: 3 }))).toEqual({ verdict: 'split', shrink: true });
    expect(judgeAnswer(lost, part({ bytes: MIB(2), failures: 5 }))).toEqual({ verdict: 'set aside', error: null });
  });
});

function MIB(count: number): number {
  return count * 1024 * KIB;
}

describe('nextPartSize', () => {
  const accepted: Judgement = { verdict: 'accepted' };
  const shrink: Judgement = { verdict: 'split', shrink: true };
  const narrow: Judgement = { verdict: 'split', shrink: false };
  const unreached: Judgement = { verdict: 'unreached' };
  type Step = [ops: number, judgement: Judgement];
  it.each<[string, Step[], (number | null)[]]>([
    ['stays at the bounds while parts pass', [[10_000, accepted], [10_000, accepted]], [null, null]],
    ['halves on a size split, down to one', [[10_000, shrink], [5_000, shrink], [2, shrink], [1, accepted]], [5_000, 2_500, 1, 1]],
    ['halves a part cut short by bytes from its own count', [[7, shrink]], [4]],
    ['keeps the size over failures and refusal splits', [[100, shrink], [50, unreached], [50, narrow], [25, accepted]], [50, 50, 50, 50]],
    ['doubles after three accepted in a row', [[100, shrink], [50, accepted], [50, accepted], [50, accepted], [100, accepted]], [50, 50, 50, 100, 100]],
    ['an answer that fails restarts the count', [[100, shrink], [50, accepted], [50, accepted], [50, unreached], [50, accepted], [50, accepted], [50, accepted]], [50, 50, 50, 50, 50, 50, 100]],
    ['grows back to the bounds, not past them', [[10_000, shrink], [5_000, accepted], [5_000, accepted], [5_000, accepted]], [5_000, 5_000, 5_000, null]],
  ])('%s', (_name, steps, caps) => {
    let size: PartSize = FULL_SIZE;
    const seen = steps.map(([ops, judgement]) => {
      size = nextPartSize(size, ops, judgement, 10_000);
      return size.cap;
    });
    expect(seen).toEqual(caps);
  });
});

describe('isWriteUrl', () => {
  const write = 'http://backend.test/api/powersync/write';
  it.each([
    ['the write URL itself', write, true],
    ['the same host and path moved to https', 'https://backend.test/api/powersync/write', true],
    ['the same path on another host', 'http://other-host/api/powersync/write', false],
    ['the same path on another host over https', 'https://other-host/api/powersync/write', false],
    ['another path on the same host', 'http://backend.test/portal/sign-in?next=/api/powersync/write', false],
    ['the write path with a query added', 'http://backend.test/api/powersync/write?via=portal', false],
    ['not a URL', '', false],
  ])('%s: %s', (_name, url, expected) => {
    expect(isWriteUrl(url, write)).toBe(expected);
  });

  it('an https write URL moved to http is elsewhere', () => {
    expect(isWriteUrl('http://backend.test/api/powersync/write', 'https://backend.test/api/powersync/write')).toBe(false);
  });
});
