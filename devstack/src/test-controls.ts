import type { IncomingMessage, ServerResponse } from 'node:http';
import type { BackendApi } from './backend-api.js';
import { BODY_LIMITS, HttpError, readJson, sendJson, sendText } from './http-io.js';
import { PORTAL_PAGE, PORTAL_PATH } from './portal.js';
import { SEED_NAMES, type SeedName } from './seed.js';
import type { Store } from './store.js';
import { MAX_DELAY_MS, resetSwitches, type FailAnswer, type Switches } from './switches.js';
import type { SyncService } from './sync-service.js';
import { findTable, quoteName } from './tables.js';
import { applyOps, parseOps, WriteRefused } from './write.js';

export type TestControlDeps = {
  store: Store;
  switches: Switches;
  backend: BackendApi;
  sync: SyncService;
  seed: (seed: SeedName) => void;
};

const JSON_TYPE = /^application\/json\s*(;|$)/i;

const FAIL_ANSWERS: readonly FailAnswer[] = ['json', 'html', 'empty', 'redirect'];
const REDIRECTS = [301, 302, 303, 307, 308];

/**
 * The /__test/ controls, served only with --test. A request from a web page must come from an allowed origin,
 * and a POST must say it is JSON: a page elsewhere can then neither send one without a refused preflight nor
 * read an answer. Test fixtures run in Node and send no Origin.
 */
export class TestControls {
  constructor(
    private readonly deps: TestControlDeps,
    private readonly allowedOrigin: (origin: string | undefined) => boolean,
  ) {}

  async handle(req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<void> {
    const { store, switches, backend, sync } = this.deps;
    const origin = req.headers.origin;
    if (origin !== undefined && !this.allowedOrigin(origin)) throw new HttpError(403, { error: 'Origin not allowed' });
    if (path !== PORTAL_PATH && req.method === 'POST' && !JSON_TYPE.test(req.headers['content-type'] ?? '')) {
      throw new HttpError(415, { error: 'Test controls take application/json' });
    }
    const route = `${req.method} ${path}`;
    if (path === PORTAL_PATH) return sendText(res, 200, 'text/html; charset=utf-8', PORTAL_PAGE);
    const body = req.method === 'POST' ? ((await readJson(req, BODY_LIMITS.testControls)) as Record<string, unknown>) : {};
    switch (route) {
      case 'POST /__test/reset': {
        const seed = (body.seed ?? 'demo') as SeedName;
        if (!SEED_NAMES.includes(seed)) throw new HttpError(400, { error: 'Unknown seed' });
        await store.serialized(() => {
          resetSwitches(switches);
          this.deps.seed(seed);
          backend.writes = [];
          backend.signIns.clear();
        });
        return sendJson(res, 200, { ok: true });
      }
      case 'GET /__test/writes':
        return sendJson(res, 200, backend.writes);
      case 'POST /__test/writes/clear':
        backend.writes = [];
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/fail-writes': {
        const status = Number(body.status);
        const count = Number(body.count ?? 1);
        const answer = FAIL_ANSWERS.find((form) => form === body.answer) ?? 'json';
        if (answer === 'redirect' ? !REDIRECTS.includes(status) : !Number.isInteger(status) || status < 400 || status > 599) {
          throw new HttpError(400, { error: answer === 'redirect' ? `a redirect's status is one of ${REDIRECTS.join(', ')}` : 'status must be 400..599' });
        }
        const after = Number(body.after ?? 0);
        switches.failWrites = {
          status,
          count: Number.isInteger(count) && count > 0 ? count : 0,
          after: Number.isInteger(after) && after > 0 ? after : 0,
          answer,
        };
        return sendJson(res, 200, { ok: true });
      }
      case 'POST /__test/proxy-limit': {
        const bytes = Number(body.bytes ?? 0);
        switches.proxyBodyLimit = Number.isInteger(bytes) && bytes > 0 ? bytes : 0;
        return sendJson(res, 200, { ok: true });
      }
      case 'POST /__test/token-401':
        switches.token401 = body.on === true;
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/sync':
        switches.syncCut = body.cut === true;
        if (switches.syncCut) sync.cutStreams();
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/sign-in-throttle':
        switches.signInThrottle = body.on !== false;
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/backend':
        switches.backendDown = body.down === true;
        return sendJson(res, 200, { ok: true });
      case 'POST /__test/line-bytes': {
        const bytes = Number(body.bytes);
        switches.lineBytes = Number.isInteger(bytes) && bytes > 0 ? bytes : 0;
        return sendJson(res, 200, { ok: true });
      }
      case 'GET /__test/delay':
        return sendJson(res, 200, { ms: switches.delayMs, held: switches.delayHeld });
      case 'POST /__test/delay': {
        const ms = Number(body.ms);
        switches.delayMs = Number.isFinite(ms) && ms > 0 ? Math.min(ms, MAX_DELAY_MS) : 0;
        switches.delayAnswers = body.answers === true;
        if (body.release === true) switches.delayReleases += 1;
        return sendJson(res, 200, { ok: true });
      }
      case 'POST /__test/rows':
        return store.serialized(() => this.testRows(res, body));
      case 'GET /__test/rows': {
        const def = findTable(url.searchParams.get('table'));
        if (!def) throw new HttpError(400, { error: 'Unknown table' });
        const org = url.searchParams.get('organizationId');
        const rows = org
          ? store.stmt(`SELECT * FROM ${quoteName(def.name)} WHERE "organizationId" = ? ORDER BY "id"`).all(org)
          : store.stmt(`SELECT * FROM ${quoteName(def.name)} ORDER BY "id"`).all();
        return sendJson(res, 200, rows);
      }
      case 'GET /__test/stats':
        return sendJson(res, 200, {
          tokenRequests: backend.tokenRequests,
          openStreams: sync.openStreams,
          streamsOpened: sync.streamsOpened,
          lastOpId: store.lastOpId(),
          writesApplying: backend.writesApplying,
        });
      default:
        throw new HttpError(404, { error: 'Not found' });
    }
  }

  /**
   * Rows written as if by another device of the organisation: the same validation and the same stream.
   * `op` "DELETE" deletes the rows named by their ids instead (with the cascades of a real delete).
   */
  private testRows(res: ServerResponse, body: Record<string, unknown>): void {
    const rows = Array.isArray(body.rows) ? (body.rows as Record<string, unknown>[]) : [];
    const op = body.op === 'DELETE' ? 'DELETE' : 'PUT';
    const orgs = new Set<string>();
    for (const row of rows) {
      const org = (typeof body.organizationId === 'string' && body.organizationId) || row?.organizationId;
      if (typeof org !== 'string' || !org) throw new HttpError(400, { error: 'every row needs an organizationId' });
      orgs.add(org);
    }
    try {
      this.deps.store.transaction(() => {
        for (const org of orgs) {
          const ops = parseOps({
            ops: rows
              .filter((row) => ((typeof body.organizationId === 'string' && body.organizationId) || row.organizationId) === org)
              .map((row) => {
                const { id, ...data } = row;
                return { op, table: body.table, id, data: op === 'DELETE' ? null : { ...data, organizationId: org } };
              }),
          });
          applyOps(this.deps.store, { userId: 'test-control', organizationId: org, role: null, origin: 'backend' }, ops);
        }
      });
    } catch (error) {
      if (error instanceof WriteRefused) throw new HttpError(error.status, { ok: false, error: error.message, ...error.details });
      throw error;
    }
    sendJson(res, 200, { ok: true });
  }
}
