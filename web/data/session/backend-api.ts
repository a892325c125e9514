import { BACKEND_BASE_URL } from './settings';
import { getToken, setSession, type SessionUser } from './session-store';

export type Workspace = { userId: string; organizationName: string; [field: string]: unknown };

export type NotificationItem = {
  id: string;
  title: string;
  body?: string;
  link?: string;
  isRead: boolean;
  createdAt: string;
  [field: string]: unknown;
};

export type NotificationsAnswer = { items: NotificationItem[]; unread: number };

/** One queued change as the write endpoint receives it. */
export type UploadOperation = {
  op: 'PUT' | 'PATCH' | 'DELETE';
  table: string;
  id: string;
  data: Record<string, unknown> | null;
};

/**
 * Bounds of the write endpoint. A request of more operations or a larger JSON body (UTF-8 bytes)
 * is refused with 413 and a JSON error; a single value larger than WRITE_MAX_VALUE_BYTES with 400
 * and a JSON error naming its table and column. The connector cuts a transaction to fit.
 */
export const WRITE_MAX_OPS = 10_000;
export const WRITE_MAX_BODY_BYTES = 8 * 1024 * 1024;
export const WRITE_MAX_VALUE_BYTES = 1024 * 1024;

export const WRITE_PATH = '/api/powersync/write';

export type BackendApiDeps = {
  baseUrl: string;
  fetch: typeof fetch;
  getToken: () => string | null;
  setSession: (token: string | null, user: SessionUser | null) => void;
};

type JsonObject = Record<string, unknown>;

/** Backend answers are read tolerantly: anything but a JSON object counts as {}. */
async function readObject(response: Response): Promise<JsonObject> {
  try {
    const value: unknown = await response.json();
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : {};
  } catch {
    return {};
  }
}

function sessionFailure(answer: JsonObject, knownError: string, knownText: string, fallback: string): Error {
  if (answer.error === knownError) return new Error(knownText);
  if (typeof answer.error === 'string') return new Error(answer.error);
  return new Error(fallback);
}

export function createBackendApi(deps: BackendApiDeps) {
  const url = (path: string) => deps.baseUrl + path;
  const authorization = (token: string) => ({ Authorization: `Bearer ${token}` });
  const jsonHeaders = { 'Content-Type': 'application/json' };

  async function openSession(response: Response, answer: JsonObject, failure: () => Error): Promise<SessionUser> {
    if (!response.ok || answer.ok !== true) throw failure();
    const token = typeof answer.token === 'string' ? answer.token : null;
    const user = (answer.user ?? null) as SessionUser | null;
    deps.setSession(token, user);
    return user as SessionUser;
  }

  return {
    async login(email: string, password: string): Promise<SessionUser> {
      const response = await deps.fetch(url('/api/desktop/login'), {
        method: 'POST',
        headers: jsonHeaders,
        body: JSON.stringify({ email, password }),
      });
      const answer = await readObject(response);
      return openSession(response, answer, () =>
        sessionFailure(answer, 'Invalid credentials', 'Неверная почта или пароль', 'Ошибка входа'),
      );
    },

    async listWorkspaces(): Promise<Workspace[]> {
      const token = deps.getToken();
      if (!token) return [];
      const response = await deps.fetch(url('/api/desktop/workspaces'), { headers: authorization(token) });
      if (!response.ok) throw new Error(`workspaces: ${response.status}`);
      const answer = await readObject(response);
      return Array.isArray(answer.workspaces) ? (answer.workspaces as Workspace[]) : [];
    },

    async switchWorkspace(userId: string): Promise<SessionUser> {
      const token = deps.getToken();
      if (!token) throw new Error('Не авторизован');
      const response = await deps.fetch(url('/api/desktop/switch'), {
        method: 'POST',
        headers: { ...authorization(token), ...jsonHeaders },
        body: JSON.stringify({ userId }),
      });
      const answer = await readObject(response);
      return openSession(response, answer, () =>
        sessionFailure(answer, 'Not linked', 'Нет доступа к этому пространству', 'Не удалось переключить пространство'),
      );
    },

    async fetchNotifications(): Promise<NotificationsAnswer> {
      const token = deps.getToken();
      if (!token) return { items: [], unread: 0 };
      const response = await deps.fetch(url('/api/desktop/notifications'), { headers: authorization(token) });
      if (!response.ok) throw new Error(`notifications: ${response.status}`);
      const answer = await readObject(response);
      return {
        items: Array.isArray(answer.items) ? (answer.items as NotificationItem[]) : [],
        unread: typeof answer.unread === 'number' ? answer.unread : 0,
      };
    },

    async markNotificationsRead(id?: string): Promise<void> {
      const token = deps.getToken();
      if (!token) return;
      await deps.fetch(url('/api/desktop/notifications'), {
        method: 'POST',
        headers: { ...authorization(token), ...jsonHeaders },
        body: JSON.stringify(id === undefined ? {} : { id }),
      });
    },

    /** The sync token endpoint; the caller reads the answer strictly. */
    async requestSyncToken(token: string): Promise<Response> {
      return deps.fetch(url('/api/powersync/token'), { headers: authorization(token) });
    },

    /** Sends a body of {ops: [...]} as prepared by the caller, who measured it against the bounds. */
    async postWrite(token: string, body: string): Promise<Response> {
      return deps.fetch(url(WRITE_PATH), {
        method: 'POST',
        headers: { ...authorization(token), ...jsonHeaders },
        body,
      });
    },
  };
}

export type BackendApiClient = ReturnType<typeof createBackendApi>;

export const BackendApi: BackendApiClient = createBackendApi({
  baseUrl: BACKEND_BASE_URL,
  // Bound late so tests and the page share one path; a bare `fetch` reference loses its `this`.
  fetch: (input, init) => globalThis.fetch(input, init),
  getToken,
  setSession,
});
