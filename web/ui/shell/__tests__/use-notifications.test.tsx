// @vitest-environment jsdom
import { act, useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ fetchNotifications: vi.fn(), markNotificationsRead: vi.fn() }));
vi.mock('../../../data/session/backend-api', () => ({ BackendApi: api }));

import { useNotifications } from '../use-notifications';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Hook = ReturnType<typeof useNotifications>;
let latest: Hook;
function Probe({ org }: { org: string | null }) {
  const hook = useNotifications(org);
  useEffect(() => {
    latest = hook;
  });
  return null;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const answer = (ids: string[], unread: number) => ({ items: ids.map((id) => ({ id, title: id, isRead: false, createdAt: '' })), unread });

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  vi.useFakeTimers();
  api.fetchNotifications.mockReset();
  api.markNotificationsRead.mockReset().mockResolvedValue(undefined);
  container = document.createElement('div');
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

describe('useNotifications', () => {
  it('drops an answer that arrives after the organisation changed', async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    api.fetchNotifications.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    act(() => root.render(<Probe org="org-a" />));
    act(() => root.render(<Probe org="org-b" />));
    await act(async () => second.resolve(answer(['b1'], 1)));
    await act(async () => first.resolve(answer(['a1', 'a2'], 2)));
    expect(latest.items.map((i) => i.id)).toEqual(['b1']);
    expect(latest.unread).toBe(1);
  });

  it('polls every minute and keeps the list when a poll fails', async () => {
    api.fetchNotifications.mockResolvedValueOnce(answer(['n1', 'n2'], 2)).mockRejectedValueOnce(new Error('offline'));
    act(() => root.render(<Probe org="org-a" />));
    await act(async () => undefined);
    expect(latest.unread).toBe(2);
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(api.fetchNotifications).toHaveBeenCalledTimes(2);
    expect(latest.items).toHaveLength(2);
    expect(latest.unread).toBe(2);
  });

  it('marks read locally at once, never below zero, whatever the backend says', async () => {
    api.fetchNotifications.mockResolvedValue(answer(['n1', 'n2'], 1));
    api.markNotificationsRead.mockRejectedValue(new Error('offline'));
    act(() => root.render(<Probe org="org-a" />));
    await act(async () => undefined);
    act(() => latest.markRead('n1'));
    act(() => latest.markRead('n2'));
    expect(latest.unread).toBe(0);
    expect(latest.items.every((i) => i.isRead)).toBe(true);
    expect(api.markNotificationsRead).toHaveBeenNthCalledWith(1, 'n1');
    act(() => latest.markEveryRead());
    expect(api.markNotificationsRead).toHaveBeenLastCalledWith();
  });
});
