// How the operations of one queued transaction go up: cut a part, send it, judge the answer, record
// what it settled, go on. The rules live in upload-answer.ts; this is only their order.
import type { CommonPowerSyncDatabase } from '@powersync/common';
import type { UploadOperation } from '../session/backend-api';
import type { LocalTablesDatabase, LocalTransaction } from '../database/local-tables';
import { notifyRefusedChanged, storeRefused, type RefusedOwner } from './refused-changes';
import { TOO_LARGE_FOR_NETWORK, titleOfRow, titleQuery, type RefusedEntry } from './refused-upload';
import { FULL_SIZE, PERMANENT_REFUSALS, isWriteUrl, judgeAnswer, nextPartSize, type AnswerFacts, type Judgement, type PartSize } from './upload-answer';
import { backendRefusalError, cutWritePart, readAnswerStart, type WriteLimits, type WritePart } from './upload-parts';
import { whileRecording, windowClosing, withWriteInFlight } from './write-in-flight';

export type QueueDatabase = Pick<CommonPowerSyncDatabase, 'getNextCrudTransaction' | 'getOptional'> & LocalTablesDatabase;

export type UploadDriverDeps = {
  postWrite: (token: string, body: string) => Promise<Response>;
  writeUrl: string;
  writeLimits: WriteLimits;
  reportUploadFailure: (status: number) => void;
  reportUploadRefusal: (refused: readonly RefusedEntry[]) => void;
  /** Whether the sync stream is connected now: a transport failure then says something about the part, not the network. */
  connected: () => boolean;
};

/**
 * What the connector remembers of the link between uploads: the part size of the transaction in
 * front and its part's transport failures in a row, which span the upload loop's retries, and the
 * largest body the link has carried.
 */
export type LinkMemory = { transactionId: number | undefined; size: PartSize; failures: number; largestAcceptedBytes: number };

export function freshLink(): LinkMemory {
  return { transactionId: undefined, size: FULL_SIZE, failures: 0, largestAcceptedBytes: 0 };
}

/** Operations sent in order, and how what they settled is recorded. */
export type PartRun = {
  database: QueueDatabase;
  token: string;
  owner: RefusedOwner;
  transactionId: number | undefined;
  ops: readonly UploadOperation[];
  /**
   * The whole transaction, nothing recorded for it yet: sent in one request, its completion is its
   * only record, and small edits get no commit more. Once it goes in several parts, each accepted
   * part is recorded: a part sent again would replace rows that another device changed meanwhile.
   */
  single: boolean;
  /** Records, within `tx`, that the run's first `settled` operations are settled. */
  record: (tx: LocalTransaction, settled: number) => Promise<void>;
  /** After the last part: the settled entries leave the queue. */
  finish: () => Promise<void>;
};

/** `failure`: what an unreached part rejects with. */
type Exchange = { judgement: Judgement; status: number; failure: unknown };

/** Sends the run's operations; rejects, with the rest still queued, on an answer that is retried. Whether anything was recorded. */
export async function sendRun(deps: UploadDriverDeps, link: LinkMemory, run: PartRun): Promise<boolean> {
  if (link.transactionId !== run.transactionId) {
    link.transactionId = run.transactionId;
    link.size = FULL_SIZE;
    link.failures = 0;
  }
  // Ends of the halves still to send after a refusal of several operations, which narrows down to the refused ones.
  const halves: number[] = [];
  let settled = 0;
  let single = run.single;
  let recorded = false;
  while (settled < run.ops.length) {
    // A closing window waits for the part in flight only: the rest stays queued for the next start.
    if (windowClosing()) throw new Error('write API: the window is closing');
    const end = halves.length > 0 ? settled + halves[0]! : run.ops.length;
    const cap = Math.min(link.size.cap ?? deps.writeLimits.maxOps, deps.writeLimits.maxOps, end - settled);
    const part = cutWritePart(run.ops, { maxOps: cap, maxBodyBytes: deps.writeLimits.maxBodyBytes }, settled);
    single &&= part.ops.length === run.ops.length;
    const { judgement, status, failure } = await withWriteInFlight(() => exchange(deps, link, run, part, settled, single));
    link.size = nextPartSize(link.size, part.ops.length, judgement, deps.writeLimits.maxOps);
    const count = part.ops.length;
    switch (judgement.verdict) {
      case 'accepted':
      case 'set aside':
        recorded ||= !single || judgement.verdict === 'set aside';
        settled += count;
        if (halves.length > 0) {
          halves[0] = halves[0]! - count;
          if (halves[0] === 0) halves.shift();
        }
        break;
      case 'split': {
        single = false;
        if (judgement.shrink) break;
        const rest = halves.length > 0 ? halves.shift()! - count : 0;
        const half = Math.ceil(count / 2);
        halves.unshift(half, count - half, ...(rest > 0 ? [rest] : []));
        break;
      }
      case 'retry':
        deps.reportUploadFailure(status);
        throw new Error(`write API: ${status}`);
      case 'unreached':
        throw failure;
    }
  }
  if (!single) await run.finish();
  return recorded;
}

/**
 * One request and what its answer settled, recorded before the root says the answer is taken:
 * from the moment it arrived the root says it is being recorded, so a closing window waits for it.
 */
async function exchange(deps: UploadDriverDeps, link: LinkMemory, run: PartRun, part: WritePart, settled: number, single: boolean): Promise<Exchange> {
  let response: Response | null = null;
  let failure: unknown;
  try {
    response = await deps.postWrite(run.token, part.body);
  } catch (error) {
    failure = error;
  }
  return whileRecording(async () => {
    const answer = response === null ? ({ reached: false } as const) : await answerFacts(response, deps.writeUrl);
    const connected = deps.connected();
    // Only failures while the stream is up say something about the part; an outage's count nothing.
    const failures = answer.reached ? 0 : link.failures + (connected ? 1 : 0);
    const { bytes } = part;
    const judgement = judgeAnswer(answer, { ops: part.ops.length, bytes, connected, failures, largestAcceptedBytes: link.largestAcceptedBytes });
    link.failures = judgement.verdict === 'unreached' ? failures : 0;
    const status = answer.reached ? answer.status : 0;
    if (judgement.verdict === 'accepted') {
      link.largestAcceptedBytes = Math.max(link.largestAcceptedBytes, bytes);
      await (single ? run.finish() : run.database.writeTransaction((tx) => run.record(tx, settled + part.ops.length)));
    }
    if (judgement.verdict === 'set aside') await setAside(deps, run, part.ops, settled, status, judgement.error ?? TOO_LARGE_FOR_NETWORK, single);
    // Like a lost connection: no toast, the transaction stays first. Host and path only: a portal's query may carry anything.
    if (response !== null && judgement.verdict === 'unreached') failure = new Error(`write API: answered by ${whereAnswered(response.url)} after a redirect`);
    return { judgement, status, failure };
  });
}

function whereAnswered(url: string): string {
  try {
    const { host, pathname } = new URL(url);
    return host + pathname;
  } catch {
    return 'an unknown address';
  }
}

/** Where the answer came from, and the backend's refusal text where its status may carry one; the rest of a failed body is never read. */
async function answerFacts(response: Response, writeUrl: string): Promise<AnswerFacts> {
  const readable = !response.ok && !response.redirected && PERMANENT_REFUSALS.has(response.status);
  if (!response.ok && !readable) response.body?.cancel().catch(() => undefined);
  const refusal = readable ? backendRefusalError(await readAnswerStart(response)) : null;
  return { reached: true, status: response.status, redirected: response.redirected, atWriteUrl: isWriteUrl(response.url, writeUrl), refusal };
}

/**
 * Keeps the operation on the device as its owner's refused change. The refused changes and the
 * progress past them commit together: a restart neither loses nor repeats them.
 */
async function setAside(deps: UploadDriverDeps, run: PartRun, ops: readonly UploadOperation[], settled: number, status: number, error: string, single: boolean): Promise<void> {
  const refusedAt = new Date().toISOString();
  const entries = await Promise.all(ops.map(async (op) => ({ status, error, refusedAt, op, title: await titleOf(run.database, op) })));
  await run.database.writeTransaction(async (tx) => {
    await storeRefused(tx, run.owner, entries);
    await run.record(tx, settled + ops.length);
  });
  if (single) await run.finish();
  console.warn('[sync] refused, kept on the device:', status, error);
  notifyRefusedChanged();
  deps.reportUploadRefusal(entries);
}

/**
 * The refused record's title: an insert carries it; a change is named by the local row, which
 * still holds the edit until the next download replaces it.
 */
async function titleOf(database: QueueDatabase, op: UploadOperation): Promise<string | null> {
  const own = titleOfRow(op.table, op.data);
  const sql = titleQuery(op.table);
  if (op.op === 'PUT' || !sql) return own;
  const row = await database.getOptional<Record<string, unknown>>(sql, [op.id]).catch(() => null);
  return titleOfRow(op.table, row) ?? own;
}
