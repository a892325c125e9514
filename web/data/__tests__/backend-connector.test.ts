import type { CrudEntry } from '@powersync/common';
import { CrudTransaction, UpdateType } from '@powersync/common';
import { describe, expect, it, vi } from 'vitest';
import type { UploadOperation } from '../backend-api';
import { BackendConnector } from '../backend-connector';
import { createUploadFailureReporter } from '../upload-failure';
import { jsonResponse } from './fakes';

function setup(options: { token?: string | null; tokenAnswer?: Response; writeAnswer?: () => Response } = {}) {
  const token = options.token === undefined ? 'tok-1' : options.token;
  const writes: { token: string; ops: UploadOperation[] }[] = [];
  const toasts: { title: string; description: string }[] = [];
  let clock = 1_000_000;
  const clearSession = vi.fn();
  const connector = new BackendConnector({
    api: {
      requestSyncToken: vi.fn(async () => options.tokenAnswer ?? jsonResponse(200, { token: 'sync-jwt' })),
      postWrite: async (t, ops) => {
        writes.push({ token: t, ops });
        return options.writeAnswer ? options.writeAnswer() : new Response(null, { status: 200 });
      },
    },
    getToken: () => token,
    clearSession,
    reportUploadFailure: createUploadFailureReporter(
      (title, description) => toasts.push({ title, description }),
      () => clock,
    ),
    syncServiceUrl: 'http://backend.test/powersync',
  });
  return { connector, writes, toasts, clearSession, advance: (ms: number) => (clock += ms) };
}

function entry(op: UpdateType, table: string, id: string, opData?: Record<string, unknown>): CrudEntry {
  return { op, table, id, opData, clientId: 1, transactionId: 1 } as CrudEntry;
}

/** A queue holding transactions of entries; complete() takes the first one out. */
function queue(...transactions: CrudEntry[][]) {
  const pending = [...transactions];
  return {
    pending,
    getNextCrudTransaction: async () =>
      pending.length === 0
        ? null
        : new CrudTransaction(pending[0], async () => {
            pending.shift();
          }),
  };
}

describe('fetchCredentials', () => {
  it('answers the sync service URL and the token of the token endpoint', async () => {
    const { connector } = setup();
    await expect(connector.fetchCredentials()).resolves.toEqual({ endpoint: 'http://backend.test/powersync', token: 'sync-jwt' });
  });

  it.each([
    ['no session token', { token: null }, 'Не авторизован'],
    ['HTTP 500', { tokenAnswer: jsonResponse(500, { token: 'x' }) }, 'token endpoint: 500'],
    ['HTTP 403', { tokenAnswer: jsonResponse(403, {}) }, 'token endpoint: 403'],
    ['an answer without a token', { tokenAnswer: jsonResponse(200, {}) }, 'token endpoint: no token in the answer'],
  ])('%s fails with its text and keeps the session', async (_name, options, text) => {
    const { connector, clearSession, toasts } = setup(options);
    await expect(connector.fetchCredentials()).rejects.toThrow(new Error(text));
    expect(clearSession).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it('a body that is not JSON fails the call', async () => {
    const { connector } = setup({ tokenAnswer: jsonResponse(200, 'token=abc') });
    await expect(connector.fetchCredentials()).rejects.toThrow(SyntaxError);
  });

  it('HTTP 401 signs out without a toast and fails with "Сессия истекла"', async () => {
    const { connector, clearSession, toasts } = setup({ tokenAnswer: jsonResponse(401, {}) });
    await expect(connector.fetchCredentials()).rejects.toThrow(new Error('Сессия истекла'));
    expect(clearSession).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([]);
  });
});

describe('uploadData', () => {
  const insert = entry(UpdateType.PUT, 'Task', 't1', { title: 'Позвонить', status: 'TODO', estimateHours: 1.5, projectId: null });
  const update = entry(UpdateType.PATCH, 'Deal', 'd1', { stageId: 's2' });
  const emptyUpdate = entry(UpdateType.PATCH, 'Deal', 'd1', {});
  const removal = entry(UpdateType.DELETE, 'DealItem', 'i1');

  it('posts the oldest transaction as UploadOperations in queue order and takes it out', async () => {
    const { connector, writes } = setup();
    const db = queue([insert, update, emptyUpdate, removal], [update]);
    await connector.uploadData(db);
    expect(writes).toEqual([
      {
        token: 'tok-1',
        ops: [
          { op: 'PUT', table: 'Task', id: 't1', data: { title: 'Позвонить', status: 'TODO', estimateHours: 1.5, projectId: null } },
          { op: 'PATCH', table: 'Deal', id: 'd1', data: { stageId: 's2' } },
          { op: 'PATCH', table: 'Deal', id: 'd1', data: {} },
          { op: 'DELETE', table: 'DealItem', id: 'i1', data: null },
        ],
      },
    ]);
    expect(db.pending).toEqual([[update]]);
  });

  it('sends nothing without a session token and keeps the queue', async () => {
    const { connector, writes } = setup({ token: null });
    const db = queue([insert]);
    await connector.uploadData(db);
    expect(writes).toEqual([]);
    expect(db.pending).toHaveLength(1);
  });

  it('does nothing on an empty queue', async () => {
    const { connector, writes } = setup();
    await connector.uploadData(queue());
    expect(writes).toEqual([]);
  });

  it.each([[500], [401], [422]])('a refusal with %i keeps the transaction first and toasts the exact text', async (status) => {
    const { connector, toasts, clearSession } = setup({ writeAnswer: () => jsonResponse(status, {}) });
    const db = queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow(new Error(`write API: ${status}`));
    expect(db.pending).toEqual([[insert]]);
    expect(clearSession).not.toHaveBeenCalled();
    expect(toasts).toEqual([
      {
        title: 'Не удалось синхронизировать изменения',
        description: `Сервер ответил ${status}. Правки сохранены локально и будут отправлены повторно.`,
      },
    ]);
  });

  it('toasts at most once per 15 s over repeated refusals', async () => {
    const { connector, toasts, advance } = setup({ writeAnswer: () => jsonResponse(500, {}) });
    const db = queue([insert]);
    for (const step of [0, 5_000, 5_000, 4_999]) {
      advance(step);
      await expect(connector.uploadData(db)).rejects.toThrow('write API: 500');
    }
    expect(toasts).toHaveLength(1);
    advance(1);
    await expect(connector.uploadData(db)).rejects.toThrow('write API: 500');
    expect(toasts).toHaveLength(2);
  });

  it('a transport failure keeps the queue without a toast', async () => {
    const { connector, toasts } = setup({
      writeAnswer: () => {
        throw new TypeError('Failed to fetch');
      },
    });
    const db = queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow('Failed to fetch');
    expect(db.pending).toHaveLength(1);
    expect(toasts).toEqual([]);
  });
});
