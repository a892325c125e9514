import { describe, expect, it, vi } from 'vitest';
import { createBackendApi } from '../backend-api';
import type { SessionUser } from '../session-store';
import { jsonResponse } from '../../__tests__/fakes';

type Sent = { url: string; method: string; headers: Record<string, string>; body: unknown };

function setup(answer: Response | (() => Promise<Response>), token: string | null = 'tok-1') {
  const sent: Sent[] = [];
  const setSession = vi.fn<(token: string | null, user: SessionUser | null) => void>();
  const api = createBackendApi({
    baseUrl: 'http://backend.test',
    getToken: () => token,
    setSession,
    fetch: async (input, init) => {
      sent.push({
        url: String(input),
        method: init?.method ?? 'GET',
        headers: (init?.headers ?? {}) as Record<string, string>,
        body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
      });
      return typeof answer === 'function' ? answer() : answer;
    },
  });
  return { api, sent, setSession };
}

const user = { id: 'u1', name: 'Анна', organizationId: 'org-1' };

describe('login', () => {
  it('posts the credentials without a token and keeps the session on success', async () => {
    const { api, sent, setSession } = setup(jsonResponse(200, { ok: true, token: 'new', user }), 'old');
    await expect(api.login('a@b.ru', 'pw')).resolves.toEqual(user);
    expect(sent).toEqual([
      {
        url: 'http://backend.test/api/desktop/login',
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: { email: 'a@b.ru', password: 'pw' },
      },
    ]);
    expect(setSession).toHaveBeenCalledWith('new', user);
  });

  it.each([
    ['200 with ok false and "Invalid credentials"', jsonResponse(200, { ok: false, error: 'Invalid credentials' }), 'Неверная почта или пароль'],
    ['500 with a body that is not JSON', jsonResponse(500, '<html>oops'), 'Ошибка входа'],
    ['403 with the server\'s own text', jsonResponse(403, { ok: true, error: 'Учётная запись заблокирована' }), 'Учётная запись заблокирована'],
    ['200 with an empty error text', jsonResponse(200, { ok: false, error: '' }), ''],
    ['200 with ok missing', jsonResponse(200, { token: 't', user }), 'Ошибка входа'],
    ['200 with a JSON array', jsonResponse(200, [1, 2]), 'Ошибка входа'],
  ])('%s fails with the right text and leaves the session', async (_name, response, text) => {
    const { api, setSession } = setup(response);
    await expect(api.login('a@b.ru', 'pw')).rejects.toThrow(new Error(text));
    expect(setSession).not.toHaveBeenCalled();
  });

  it('passes a transport failure through unchanged', async () => {
    const failure = new TypeError('Failed to fetch');
    const { api } = setup(() => Promise.reject(failure));
    await expect(api.login('a', 'b')).rejects.toBe(failure);
  });
});

describe('switchWorkspace', () => {
  it('posts the user id with the token and replaces the session', async () => {
    const { api, sent, setSession } = setup(jsonResponse(200, { ok: true, token: 't2', user }));
    await expect(api.switchWorkspace('u9')).resolves.toEqual(user);
    expect(sent[0]).toEqual({
      url: 'http://backend.test/api/desktop/switch',
      method: 'POST',
      headers: { Authorization: 'Bearer tok-1', 'Content-Type': 'application/json' },
      body: { userId: 'u9' },
    });
    expect(setSession).toHaveBeenCalledWith('t2', user);
  });

  it.each([
    [jsonResponse(200, { ok: false, error: 'Not linked' }), 'Нет доступа к этому пространству'],
    [jsonResponse(409, { error: 'Пространство архивировано' }), 'Пространство архивировано'],
    [jsonResponse(502, 'bad gateway'), 'Не удалось переключить пространство'],
  ])('fails with the answer rule %#', async (response, text) => {
    const { api, setSession } = setup(response);
    await expect(api.switchWorkspace('u9')).rejects.toThrow(new Error(text));
    expect(setSession).not.toHaveBeenCalled();
  });

  it('signed out, fails with "Не авторизован" and sends nothing', async () => {
    const { api, sent } = setup(jsonResponse(200, {}), null);
    await expect(api.switchWorkspace('u9')).rejects.toThrow(new Error('Не авторизован'));
    expect(sent).toEqual([]);
  });

  it('an answer claiming success without a token signs out through setSession', async () => {
    const { api, setSession } = setup(jsonResponse(200, { ok: true }));
    await api.switchWorkspace('u9');
    expect(setSession).toHaveBeenCalledWith(null, null);
  });
});

describe('listWorkspaces', () => {
  const ws = [{ userId: 'u2', organizationName: 'Бета' }];
  it.each([
    [{ workspaces: ws }, ws],
    [{ workspaces: null }, []],
    [{}, []],
    ['not json', []],
  ])('answer %j gives %j', async (body, expected) => {
    const { api, sent } = setup(jsonResponse(200, body));
    await expect(api.listWorkspaces()).resolves.toEqual(expected);
    expect(sent[0]).toMatchObject({ url: 'http://backend.test/api/desktop/workspaces', method: 'GET', headers: { Authorization: 'Bearer tok-1' } });
    expect(sent[0].body).toBeUndefined();
  });

  it('fails with "workspaces: 503" on HTTP 503', async () => {
    const { api } = setup(jsonResponse(503, {}));
    await expect(api.listWorkspaces()).rejects.toThrow(new Error('workspaces: 503'));
  });

  it('signed out, answers an empty list without sending', async () => {
    const { api, sent } = setup(jsonResponse(200, { workspaces: ws }), null);
    await expect(api.listWorkspaces()).resolves.toEqual([]);
    expect(sent).toEqual([]);
  });
});

describe('fetchNotifications', () => {
  const item = { id: 'n1', title: 'Задача', isRead: false, createdAt: '2025-01-01T00:00:00.000Z' };
  it.each([
    [{ items: [item], unread: 3 }, { items: [item], unread: 3 }],
    [{ items: [item] }, { items: [item], unread: 0 }],
    [{ items: 'x', unread: '2' }, { items: [], unread: 0 }],
    ['not json', { items: [], unread: 0 }],
  ])('answer %j gives %j', async (body, expected) => {
    const { api } = setup(jsonResponse(200, body));
    await expect(api.fetchNotifications()).resolves.toEqual(expected);
  });

  it('fails with "notifications: 500" on HTTP 500', async () => {
    const { api } = setup(jsonResponse(500, {}));
    await expect(api.fetchNotifications()).rejects.toThrow(new Error('notifications: 500'));
  });

  it('signed out, answers empty without sending', async () => {
    const { api, sent } = setup(jsonResponse(200, { items: [item], unread: 1 }), null);
    await expect(api.fetchNotifications()).resolves.toEqual({ items: [], unread: 0 });
    expect(sent).toEqual([]);
  });
});

describe('markNotificationsRead', () => {
  it.each([
    ['n1', { id: 'n1' }],
    [undefined, {}],
  ])('with id %j posts %j and ignores a failure status', async (id, body) => {
    const { api, sent } = setup(jsonResponse(500, 'x'));
    await expect(api.markNotificationsRead(id)).resolves.toBeUndefined();
    expect(sent[0]).toEqual({
      url: 'http://backend.test/api/desktop/notifications',
      method: 'POST',
      headers: { Authorization: 'Bearer tok-1', 'Content-Type': 'application/json' },
      body,
    });
  });

  it('signed out, sends nothing', async () => {
    const { api, sent } = setup(jsonResponse(200, {}), null);
    await api.markNotificationsRead('n1');
    expect(sent).toEqual([]);
  });
});
