import { createServer, type ServerResponse } from 'node:http';

type Result = { id: number; ok: boolean; value?: unknown; error?: string };
type Event = { name: string; [field: string]: unknown };

/**
 * The loopback server that a test build of the page polls for commands (web/testing/e2e-hooks.ts):
 * the way to script a page inside the desktop host's window.
 */
export async function startAgent(port: number) {
  const queue: { id: number; name: string; [arg: string]: unknown }[] = [];
  const waiters: ServerResponse[] = [];
  const pending = new Map<number, (result: Result) => void>();
  const events: Event[] = [];
  const pageErrors: string[] = [];
  const eventWaiters: (() => void)[] = [];
  let nextId = 1;

  const cors = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
  const deliver = () => {
    while (queue.length > 0 && waiters.length > 0) {
      const response = waiters.shift()!;
      if (response.destroyed) continue;
      response.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      response.end(JSON.stringify(queue.shift()));
    }
  };

  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    if (request.method === 'OPTIONS') {
      response.writeHead(204, { ...cors, 'Access-Control-Allow-Methods': 'GET, POST', 'Access-Control-Allow-Headers': '*' });
      response.end();
      return;
    }
    if (request.method === 'GET' && path === '/next') {
      waiters.push(response);
      const timer = setTimeout(() => {
        const at = waiters.indexOf(response);
        if (at >= 0) waiters.splice(at, 1);
        if (!response.writableEnded) {
          response.writeHead(204, cors);
          response.end();
        }
      }, 15_000);
      response.on('close', () => {
        clearTimeout(timer);
        const at = waiters.indexOf(response);
        if (at >= 0) waiters.splice(at, 1);
      });
      deliver();
      return;
    }
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString()));
    request.on('end', () => {
      response.writeHead(204, cors);
      response.end();
      const value = body ? (JSON.parse(body) as Record<string, unknown>) : {};
      if (path === '/result') pending.get(value.id as number)?.(value as Result);
      else if (path === '/event') events.push(value as Event);
      else if (path === '/page-error') pageErrors.push(String(value.message));
      for (const wake of eventWaiters.splice(0)) wake();
    });
  });
  await new Promise<void>((resolve) => server.listen(port, '127.0.0.1', resolve));

  return {
    url: `http://127.0.0.1:${port}`,
    events,
    pageErrors,
    async send<T = unknown>(name: string, args: Record<string, unknown> = {}, timeoutMs = 30_000): Promise<T> {
      const id = nextId++;
      const result = new Promise<Result>((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`agent command ${name} got no answer`)), timeoutMs);
        pending.set(id, (r) => {
          clearTimeout(timer);
          resolve(r);
        });
      });
      queue.push({ id, name, ...args });
      deliver();
      const answer = await result;
      pending.delete(id);
      if (!answer.ok) throw new Error(`agent command ${name} failed: ${answer.error}`);
      return answer.value as T;
    },
    /** Waits for the count-th event of a name since the start (1-based). */
    async waitForEvent(name: string, count = 1, timeoutMs = 60_000): Promise<void> {
      const deadline = Date.now() + timeoutMs;
      while (events.filter((e) => e.name === name).length < count) {
        if (Date.now() > deadline) throw new Error(`no "${name}" event #${count} from the page`);
        await new Promise<void>((resolve) => {
          eventWaiters.push(resolve);
          setTimeout(resolve, 500);
        });
      }
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const response of waiters.splice(0)) response.destroy();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export type Agent = Awaited<ReturnType<typeof startAgent>>;
