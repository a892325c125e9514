// Debian's nginx in front of the devstack, as a proxy users meet: its own 413, 502 and 504 pages
// (no CORS headers on them) and a redirect of the writes to another host. It runs with a prefix, a
// config and every path of its own in a temporary folder, in the foreground; `stop` ends it.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, run } from './processes';
import { until } from './wait';

const NGINX = '/usr/sbin/nginx';
const WRITE_PATH = '/api/powersync/write';

export type ProxyMode = {
  /** nginx's `client_max_body_size` on every request ("1m" as shipped). */
  bodyLimit: string;
  /** How long nginx waits for the write endpoint's answer before its own 504. */
  writeReadTimeout: string;
  /** "down": nginx proxies to a port where nothing listens, as to a stopped backend (502). */
  upstream: 'up' | 'down';
  /** A write redirected with this status to the same path on another host name, which answers 200. */
  redirect: 302 | 307 | null;
};

export const SHIPPED: ProxyMode = { bodyLimit: '1m', writeReadTimeout: '60s', upstream: 'up', redirect: null };

/**
 * One line of nginx's access log: which server answered (the proxy, or the other host a redirect leads
 * to), and `requestBytes`, the request's length as nginx read it (without the body of one it refused unread).
 */
export type ProxiedRequest = { server: 'proxy' | 'other'; method: string; path: string; status: number; requestBytes: number };

export type Nginx = {
  /** The backend URL as the page sees it: nginx. */
  url: string;
  /** The other host name's origin that a redirect sends the writes to. */
  otherOrigin: string;
  /** Rewrites the config and reloads nginx; resolves once it answers with the new one. */
  configure: (mode: Partial<ProxyMode>) => Promise<void>;
  /** Every request nginx answered, in order. */
  requests: () => Promise<ProxiedRequest[]>;
  /** The write endpoint's requests among them, preflights left out. */
  writes: () => Promise<ProxiedRequest[]>;
  stop: () => Promise<void>;
};

function config(dir: string, port: number, otherPort: number, upstreamPort: number, deadPort: number, mode: ProxyMode, generation: number): string {
  const upstream = `127.0.0.1:${mode.upstream === 'up' ? upstreamPort : deadPort}`;
  // The devstack answers only requests naming itself; the sync stream is streamed, over HTTP or WebSocket.
  const proxy = `
      proxy_pass http://${upstream};
      proxy_http_version 1.1;
      proxy_set_header Host 127.0.0.1:${upstreamPort};
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_buffering off;`;
  const redirect = mode.redirect
    ? `
      if ($request_method = POST) {
        add_header Access-Control-Allow-Origin $http_origin always;
        return ${mode.redirect} http://localhost:${otherPort}${WRITE_PATH};
      }`
    : '';
  return `
${process.getuid?.() === 0 ? 'user root;' : ''}
daemon off;
worker_processes 1;
# A reload ends the old worker's streams soon, so that every request meets the new config.
worker_shutdown_timeout 1s;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log warn;
events { worker_connections 256; }
http {
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  log_format short '$server_port $request_method $uri $status $request_length';
  access_log ${dir}/access.log short;
  map $http_upgrade $connection_upgrade { default upgrade; '' close; }
  server {
    listen 127.0.0.1:${port};
    client_max_body_size ${mode.bodyLimit};
    location = /__nginx/generation { return 200 "${generation}"; }
    location = ${WRITE_PATH} {
      proxy_read_timeout ${mode.writeReadTimeout};${redirect}${proxy}
    }
    location / {${proxy}
    }
  }
  # The other host: a portal of its own at the same path, readable by any page.
  server {
    listen 127.0.0.1:${otherPort};
    location = ${WRITE_PATH} {
      add_header Access-Control-Allow-Origin * always;
      add_header Access-Control-Allow-Headers "authorization, content-type" always;
      add_header Access-Control-Allow-Methods "GET, POST, OPTIONS" always;
      if ($request_method = OPTIONS) { return 204; }
      default_type text/html;
      return 200 "<html><body>Портал</body></html>";
    }
  }
}
`;
}

/** Starts nginx in front of the devstack on `upstreamPort`, as shipped unless `mode` says otherwise. */
export async function startNginx(upstreamPort: number, mode: Partial<ProxyMode> = {}): Promise<Nginx> {
  const dir = await mkdtemp(join(tmpdir(), 'norvane-nginx-'));
  const [port, otherPort, deadPort] = [await freePort(), await freePort(), await freePort()];
  const url = `http://127.0.0.1:${port}`;
  const confFile = join(dir, 'nginx.conf');
  const args = ['-p', dir, '-e', join(dir, 'error.log'), '-c', confFile];
  let current: ProxyMode = { ...SHIPPED, ...mode };
  let generation = 0;

  const apply = async () => {
    generation += 1;
    await writeFile(confFile, config(dir, port, otherPort, upstreamPort, deadPort, current, generation));
    await run(NGINX, [...args, '-t', '-q'], { cwd: dir });
  };
  const answering = (wanted: number) =>
    until(`nginx with config ${wanted}`, async () => {
      const answer = await fetch(`${url}/__nginx/generation`).catch(() => null);
      return answer?.ok && (await answer.text()) === String(wanted);
    }, 30_000);

  const requests = async (): Promise<ProxiedRequest[]> => {
    const log = await readFile(join(dir, 'access.log'), 'utf8').catch(() => '');
    return log
      .split('\n')
      .filter(Boolean)
      .map((line) => {
        const [server, method, path, status, requestBytes] = line.split(' ');
        return { server: Number(server) === port ? 'proxy' : 'other', method: method!, path: path!, status: Number(status), requestBytes: Number(requestBytes) };
      });
  };

  await apply();
  const child = spawn(NGINX, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<void>((resolve) => child.once('close', () => resolve()));
  await answering(generation).catch(async (error: Error) => {
    child.kill('SIGKILL');
    throw new Error(`${error.message}\n${output}${await readFile(join(dir, 'error.log'), 'utf8').catch(() => '')}`);
  });

  return {
    url,
    otherOrigin: `http://localhost:${otherPort}`,
    configure: async (change) => {
      current = { ...current, ...change };
      await apply();
      await run(NGINX, [...args, '-s', 'reload'], { cwd: dir });
      await answering(generation);
    },
    requests,
    writes: async () => (await requests()).filter((r) => r.path === WRITE_PATH && r.method !== 'OPTIONS'),
    stop: async () => {
      if (child.exitCode === null) {
        // SIGQUIT: a graceful end; the workers go with the master.
        child.kill('SIGQUIT');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
        await exited;
        clearTimeout(timer);
      }
      await rm(dir, { recursive: true, force: true });
    },
  };
}
