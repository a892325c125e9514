import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Accounts } from './accounts.js';
import { bearer, signSyncToken } from './auth.js';
import { BODY_LIMITS, HttpError, JSON_DEPTH, readJson, sendJson, sendText } from './http-io.js';
import { PasswordCheckGate, SIGN_IN_CHECKS, SignInThrottle, UNTHROTTLED } from './sign-in-throttle.js';
import type { Store } from './store.js';
import { holdWhileDelayed, type FailAnswer, type Switches } from './switches.js';
import { PORTAL_PATH } from './portal.js';
import { applyUpload, parseOps, WriteRefused } from './write.js';

const INVALID_CREDENTIALS = { ok: false, error: 'Invalid credentials' };
/** Shown on the sign-in screen as it stands. */
const SIGN_IN_BUSY = 'Слишком много попыток входа сразу. Повторите через несколько секунд.';

/** Write requests read and applied at once: per session, and from everyone together. */
export const UPLOADS_AT_ONCE = { perSession: 2, total: 16 } as const;

export type WriteRecord = { seq: number; userId: string | null; organizationId: string | null; status: number; body: unknown };

/** The backend's /api/ endpoints: sign-in, workspaces, notifications, the sync token and the write endpoint. */
export class BackendApi {
  writes: WriteRecord[] = [];
  private writeSeq = 0;
  /** Calls of the token endpoint, for tests of token renewal. */
  tokenRequests = 0;
  /** Write requests being applied right now, for tests that the others are served meanwhile. */
  writesApplying = 0;
  readonly signIns = new SignInThrottle();
  private readonly passwordChecks = new PasswordCheckGate();
  /** Write requests in hand per session token, and in all: each may hold a body of up to 8 MiB. */
  private readonly uploadsBySession = new Map<string, number>();
  private uploads = 0;

  constructor(
    private readonly store: Store,
    private readonly accounts: Accounts,
    private readonly switches: Switches,
    private readonly options: { syncTokenTtlSeconds: number; testMode: boolean },
  ) {}

  private requireSession(req: IncomingMessage) {
    const session = this.accounts.session(bearer(req.headers.authorization, 'Bearer'));
    if (!session) throw new HttpError(401, { ok: false, error: 'Unauthorized' });
    return session;
  }

  private sessionAnswer(userId: string) {
    const user = this.accounts.sessionUser(userId);
    if (!user) throw new HttpError(500, { ok: false, error: 'User vanished' });
    return { ok: true, token: this.accounts.openSession(userId), user };
  }

  async handle(req: IncomingMessage, res: ServerResponse, path: string): Promise<void> {
    const route = `${req.method} ${path}`;
    switch (route) {
      case 'POST /api/desktop/login': {
        const body = (await readJson(req)) as { email?: unknown; password?: unknown };
        const email = typeof body?.email === 'string' ? body.email : '';
        const password = typeof body?.password === 'string' ? body.password : '';
        // While the e-mail or the address waits after failures, the answer is the wrong password's, unchecked.
        const address = req.socket.remoteAddress ?? '';
        const attempt = this.switches.signInThrottle ? this.signIns.begin(email, address) : UNTHROTTLED;
        if (!attempt) return sendJson(res, 401, INVALID_CREDENTIALS);
        const checking = this.passwordChecks.run(address, () => this.accounts.checkPassword(email, password));
        if (checking === 'group' || checking === 'all') {
          attempt.withdrawn();
          const [status, limit] = checking === 'group' ? [429, SIGN_IN_CHECKS.perGroup] : [503, SIGN_IN_CHECKS.running + SIGN_IN_CHECKS.queued];
          return sendJson(res, status, { ok: false, error: SIGN_IN_BUSY, limit }, { 'retry-after': '1' });
        }
        const found = await checking;
        // No room to count a new e-mail or address: the ordinary refusal, once the password was checked all the same.
        if (attempt.refused) return sendJson(res, 401, INVALID_CREDENTIALS);
        if (!found) {
          attempt.failed();
          return sendJson(res, 401, INVALID_CREDENTIALS);
        }
        attempt.succeeded();
        if (!found.userId) return sendJson(res, 403, { ok: false, error: 'Учётная запись отключена' });
        return sendJson(res, 200, this.sessionAnswer(found.userId));
      }
      case 'GET /api/desktop/workspaces': {
        const session = this.requireSession(req);
        const workspaces = this.accounts.memberships(session.accountId).map((m) => ({
          userId: m.userId,
          organizationId: m.organizationId,
          organizationName: m.organizationName,
          current: m.userId === session.userId,
        }));
        return sendJson(res, 200, { workspaces });
      }
      case 'POST /api/desktop/switch': {
        const session = this.requireSession(req);
        const body = (await readJson(req)) as { userId?: unknown };
        const target = this.accounts.memberships(session.accountId).find((m) => m.userId === body?.userId);
        if (!target) return sendJson(res, 403, { ok: false, error: 'Not linked' });
        return sendJson(res, 200, this.sessionAnswer(target.userId));
      }
      case 'GET /api/desktop/notifications': {
        const session = this.requireSession(req);
        const items = (
          this.store
            .stmt('SELECT id, title, body, link, isRead, createdAt FROM notifications WHERE userId = ? ORDER BY createdAt DESC LIMIT 100')
            .all(session.userId) as { id: string; title: string; body: string | null; link: string | null; isRead: number; createdAt: string }[]
        ).map((n) => ({ ...n, body: n.body ?? undefined, link: n.link ?? undefined, isRead: n.isRead !== 0 }));
        const { unread } = this.store.stmt('SELECT COUNT(*) AS unread FROM notifications WHERE userId = ? AND isRead = 0').get(session.userId) as { unread: number };
        return sendJson(res, 200, { items, unread });
      }
      case 'POST /api/desktop/notifications': {
        const session = this.requireSession(req);
        const body = (await readJson(req)) as { id?: unknown };
        if (typeof body?.id === 'string') {
          this.store.stmt('UPDATE notifications SET isRead = 1 WHERE id = ? AND userId = ?').run(body.id, session.userId);
        } else {
          this.store.stmt('UPDATE notifications SET isRead = 1 WHERE userId = ?').run(session.userId);
        }
        return sendJson(res, 200, { ok: true });
      }
      case 'GET /api/powersync/token': {
        this.tokenRequests++;
        if (this.switches.token401) throw new HttpError(401, { error: 'Session expired' });
        const session = this.requireSession(req);
        const token = signSyncToken(this.store.syncSecret, session.userId, session.organizationId, this.options.syncTokenTtlSeconds);
        return sendJson(res, 200, { token, expiresIn: this.options.syncTokenTtlSeconds });
      }
      case 'POST /api/powersync/write':
        return this.write(req, res);
      default:
        throw new HttpError(404, { error: 'Not found' });
    }
  }

  /** Takes a place for one more write request of the session, or says which bound is full. */
  private takeUploadPlace(token: string): (() => void) | 'session' | 'total' {
    const held = this.uploadsBySession.get(token) ?? 0;
    if (held >= UPLOADS_AT_ONCE.perSession) return 'session';
    if (this.uploads >= UPLOADS_AT_ONCE.total) return 'total';
    this.uploadsBySession.set(token, held + 1);
    this.uploads++;
    return () => {
      this.uploads--;
      const left = (this.uploadsBySession.get(token) ?? 1) - 1;
      if (left > 0) this.uploadsBySession.set(token, left);
      else this.uploadsBySession.delete(token);
    };
  }

  private async write(req: IncomingMessage, res: ServerResponse): Promise<void> {
    // The session comes first: a request without one is answered before a byte of its body is read.
    const token = bearer(req.headers.authorization, 'Bearer');
    const session = this.accounts.session(token);
    // A proxy in front with a smaller body limit than ours: the request never reaches the backend.
    const proxyLimit = this.switches.proxyBodyLimit;
    if (proxyLimit > 0 && Number(req.headers['content-length'] ?? 0) > proxyLimit) {
      if (this.options.testMode) {
        this.writes.push({ seq: ++this.writeSeq, userId: session?.userId ?? null, organizationId: session?.organizationId ?? null, status: 413, body: null });
      }
      // nginx answers from its own error page, which carries none of the backend's CORS headers.
      for (const name of res.getHeaderNames()) if (name.startsWith('access-control-') || name === 'vary') res.removeHeader(name);
      return sendProxyAnswer(res, 413, 'html');
    }
    let body: unknown = null;
    let status = 200;
    let answer: unknown = { ok: true };
    let proxied: Exclude<FailAnswer, 'json'> | null = null;
    let headers: Record<string, string> = {};
    let release = () => {};
    try {
      if (!session || !token) throw new HttpError(401, { ok: false, error: 'Unauthorized' });
      // Bodies that are read, or wait to be applied, stay in memory: only a few at a time.
      const place = this.takeUploadPlace(token);
      if (place === 'session' || place === 'total') {
        headers = { 'retry-after': '1' };
        throw place === 'session'
          ? new HttpError(429, { ok: false, error: `Too many uploads at once: at most ${UPLOADS_AT_ONCE.perSession} a session`, limit: UPLOADS_AT_ONCE.perSession })
          : new HttpError(503, { ok: false, error: `Too many uploads at once: at most ${UPLOADS_AT_ONCE.total} in all`, limit: UPLOADS_AT_ONCE.total });
      }
      release = place;
      body = await readJson(req, BODY_LIMITS.upload, JSON_DEPTH.write);
      const fail = this.switches.failWrites;
      if (fail.count > 0 && fail.after > 0) fail.after--;
      else if (fail.count > 0) {
        fail.count--;
        if (fail.answer !== 'json') proxied = fail.answer;
        throw new HttpError(fail.status, { ok: false, error: 'Refused by test control' });
      }
      const ops = parseOps(body);
      const ctx = { userId: session.userId, organizationId: session.organizationId, role: session.role, origin: 'upload' } as const;
      await this.store.serialized(async () => {
        this.writesApplying++;
        try {
          await applyUpload(this.store, ctx, ops);
        } finally {
          this.writesApplying--;
        }
      });
    } catch (error) {
      if (error instanceof HttpError) {
        status = error.status;
        answer = error.body;
      } else if (error instanceof WriteRefused) {
        status = error.status;
        answer = { ok: false, error: error.message, ...error.details };
      } else {
        throw error;
      }
    } finally {
      release();
      // The log is for tests only; without --test nothing of a request is kept.
      if (this.options.testMode) {
        this.writes.push({ seq: ++this.writeSeq, userId: session?.userId ?? null, organizationId: session?.organizationId ?? null, status, body });
      }
    }
    if (proxied) return sendProxyAnswer(res, status, proxied);
    if (status === 200 && this.switches.delayAnswers && this.switches.delayMs > 0) await holdWhileDelayed(this.switches);
    sendJson(res, status, answer, headers);
  }
}

/**
 * What a proxy, load balancer or captive portal in front of the backend answers: a page of its own,
 * nothing, or a redirect to its own sign-in page (which answers 200).
 */
function sendProxyAnswer(res: ServerResponse, status: number, form: Exclude<FailAnswer, 'json'>): void {
  if (form === 'redirect') return sendText(res, status, 'text/html', '<html><body>Moved</body></html>', { location: `${PORTAL_PATH}?from=write` });
  const text = form === 'html' ? `<html><head><title>${status}</title></head><body><h1>${status}</h1><hr>nginx</body></html>` : '';
  sendText(res, status, form === 'html' ? 'text/html' : 'text/plain', text);
}
