// What one write answer means for the part it was sent for, and how the size of the next parts
// follows the link: pure rules, so that the upload's driver only carries them out.

/** Statuses that will not change on retry, when the backend's own JSON refusal says so. */
export const PERMANENT_REFUSALS: ReadonlySet<number> = new Set([400, 403, 404, 409, 413, 422]);

/** Transport failures in a row, while the stream is connected, after which a part of several operations is halved. */
export const FAILURES_TO_HALVE = 3;
/** Transport failures in a row, while the stream is connected, after which one large operation is set aside. */
export const FAILURES_TO_SET_ASIDE = 5;
/**
 * One operation this small that fails at transport level is an outage, never set aside: no
 * proxy's body limit is that low (nginx's default is 1 MiB).
 */
export const SET_ASIDE_FLOOR_BYTES = 64 * 1024;
/** Accepted parts in a row at a reduced size after which the size doubles again. */
export const ACCEPTED_TO_GROW = 3;

/**
 * What came back for a request. `reached: false`: the request failed at transport level (no
 * connection, a dropped link, or a proxy's page without CORS headers, which the page cannot read).
 * `refusal`: the backend's own JSON refusal text, read only where a status may be one.
 */
export type AnswerFacts =
  | { reached: false }
  | { reached: true; status: number; redirected: boolean; atWriteUrl: boolean; refusal: string | null };

/**
 * The part it was for. `failures`: its transport failures in a row, this one included;
 * `largestAcceptedBytes`: the largest body this link has carried.
 */
export type PartFacts = { ops: number; bytes: number; connected: boolean; failures: number; largestAcceptedBytes: number };

/**
 * `split`: the part goes again in halves, in order; `shrink` when its size was the trouble, so the
 * halves' size is kept for the parts after it. `retry`: the transaction stays first and the user is
 * told. `set aside`: the operation is kept as its owner's refused change and the queue goes on.
 * `unreached`: nothing is known to have reached the backend; retried as a lost connection, untold.
 */
export type Judgement =
  | { verdict: 'accepted' | 'retry' | 'unreached' }
  | { verdict: 'split'; shrink: boolean }
  | { verdict: 'set aside'; error: string | null };

const isSuccess = (status: number) => status >= 200 && status <= 299;

/**
 * A refusal for good needs a status that will not change on retry and the backend's own JSON
 * refusal: a proxy, a portal or a wrong address answers such statuses in HTML, and must not drain
 * the queue. A 413 is about size whoever sent it. Several operations are split rather than set
 * aside, so that only the refused ones are kept. A redirected answer is the backend's only when it
 * is a success at the write URL: the page cannot see where a redirect went on the way, nor what a
 * failure after one was for. `error: null`: too large for the link, in the caller's words.
 */
export function judgeAnswer(answer: AnswerFacts, part: PartFacts): Judgement {
  if (!answer.reached) return judgeTransportFailure(part);
  if (answer.redirected && !(isSuccess(answer.status) && answer.atWriteUrl)) return { verdict: 'unreached' };
  if (isSuccess(answer.status)) return { verdict: 'accepted' };
  if (answer.status === 413) return part.ops > 1 ? { verdict: 'split', shrink: true } : { verdict: 'set aside', error: answer.refusal };
  if (!PERMANENT_REFUSALS.has(answer.status) || answer.refusal === null) return { verdict: 'retry' };
  return part.ops > 1 ? { verdict: 'split', shrink: false } : { verdict: 'set aside', error: answer.refusal };
}

/**
 * While the stream is down a failure is an outage like any other. While it is up, the link carries
 * small requests but not this one: a proxy's unreadable limit, or a link too lossy for its size.
 */
function judgeTransportFailure(part: PartFacts): Judgement {
  if (!part.connected) return { verdict: 'unreached' };
  if (part.ops > 1) return part.failures >= FAILURES_TO_HALVE ? { verdict: 'split', shrink: true } : { verdict: 'unreached' };
  const large = part.bytes > part.largestAcceptedBytes && part.bytes > SET_ASIDE_FLOOR_BYTES;
  return large && part.failures >= FAILURES_TO_SET_ASIDE ? { verdict: 'set aside', error: null } : { verdict: 'unreached' };
}

/** Whether fetch ended at the write URL itself, or at the same host and path moved to https. */
export function isWriteUrl(finalUrl: string, writeUrl: string): boolean {
  try {
    const final = new URL(finalUrl);
    const write = new URL(writeUrl);
    if (final.href === write.href) return true;
    return write.protocol === 'http:' && final.protocol === 'https:' && final.hostname === write.hostname && final.pathname === write.pathname && final.search === write.search;
  } catch {
    return false;
  }
}

/**
 * The size of the parts of one transaction: `cap` operations a part, or null for the write
 * endpoint's own bounds; `accepted`: parts accepted in a row at that size.
 */
export type PartSize = { cap: number | null; accepted: number };

export const FULL_SIZE: PartSize = { cap: null, accepted: 0 };

/** The size after a judged part: halved where its size was the trouble, doubled back after a few accepted. */
export function nextPartSize(size: PartSize, partOps: number, judgement: Judgement, maxOps: number): PartSize {
  if (judgement.verdict === 'split' && judgement.shrink) return { cap: Math.max(1, Math.ceil(partOps / 2)), accepted: 0 };
  if (size.cap === null) return size;
  // Only parts that pass in a row show the link carries more.
  if (judgement.verdict === 'unreached' || judgement.verdict === 'retry') return { cap: size.cap, accepted: 0 };
  if (judgement.verdict !== 'accepted') return size;
  if (size.accepted + 1 < ACCEPTED_TO_GROW) return { cap: size.cap, accepted: size.accepted + 1 };
  return size.cap * 2 >= maxOps ? FULL_SIZE : { cap: size.cap * 2, accepted: 0 };
}
