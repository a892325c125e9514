import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolve(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

export type RunningDevStack = {
  base: string;
  port: number;
  /** Resident memory of the devstack process, from /proc (Linux). */
  rssBytes(): number;
  /** Bytes of the files in the data folder: the database with its write-ahead log. */
  dataBytes(): number;
  stop(): Promise<void>;
  /** JSON request against the devstack; returns status and parsed body. */
  call(method: string, path: string, body?: unknown, token?: string): Promise<{ status: number; body: any }>;
};

/** Starts a devstack in test mode on a free port with a temporary data folder. */
export async function startDevStack(args: string[] = []): Promise<RunningDevStack> {
  const port = await freePort();
  const data = mkdtempSync(join(tmpdir(), 'devstack-test-'));
  const child: ChildProcess = spawn(
    process.execPath,
    ['--import', 'tsx', join(root, 'src', 'main.ts'), '--port', String(port), '--data', data, '--test', ...args],
    { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  await new Promise<void>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`devstack did not start: ${out}`)), 30000);
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      if (out.includes('devstack listening on')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => reject(new Error(`devstack exited with ${code}: ${out}`)));
  });
  const base = `http://127.0.0.1:${port}`;
  return {
    base,
    port,
    rssBytes() {
      const status = readFileSync(`/proc/${child.pid}/status`, 'utf8');
      return Number(/VmRSS:\s+(\d+) kB/.exec(status)![1]) * 1024;
    },
    dataBytes() {
      return readdirSync(data).reduce((sum, name) => sum + statSync(join(data, name)).size, 0);
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(data, { recursive: true, force: true });
    },
    async call(method, path, body, token) {
      const headers: Record<string, string> = {};
      if (body !== undefined) headers['content-type'] = 'application/json';
      if (token) headers.authorization = `Bearer ${token}`;
      const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const text = await res.text();
      let parsed: unknown = null;
      try {
        parsed = JSON.parse(text);
      } catch {
        parsed = text;
      }
      return { status: res.status, body: parsed };
    },
  };
}

export async function login(stack: RunningDevStack, email: string, password = 'demo1234') {
  const { status, body } = await stack.call('POST', '/api/desktop/login', { email, password });
  if (status !== 200 || !body.ok) throw new Error(`login failed: ${status} ${JSON.stringify(body)}`);
  return body as { token: string; user: { id: string; organizationId: string; name: string } };
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined | null | false>, timeoutMs = 15000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
