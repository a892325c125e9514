import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { run } from './processes';
import { repoRoot } from './stack';
import { until } from './wait';

export const APP_IDENTIFIER = 'ru.norvane.crm';

const releaseDir = join(repoRoot, 'build', 'release');

async function configureAndBuild(buildDir: string, webDist: string): Promise<void> {
  await mkdir(buildDir, { recursive: true });
  await run('cmake', ['-S', repoRoot, '-B', buildDir, '-DCMAKE_BUILD_TYPE=RelWithDebInfo', `-DNORVANE_WEB_DIST=${webDist}`], { cwd: repoRoot });
  await run('cmake', ['--build', buildDir, '-j', String(cpus().length), '--target', 'norvane-crm', '--target', 'x11-window'], { cwd: repoRoot });
}

/**
 * Builds the host embedding a given web build. The release build folder of the host suites is
 * reused when present (only the asset table is rebuilt); `restore` embeds web/dist there again.
 */
export async function buildHost(webDist: string): Promise<{ binary: string; restore: () => Promise<void> }> {
  const reuse = existsSync(join(releaseDir, 'CMakeCache.txt')) && existsSync(join(repoRoot, 'web', 'dist', 'index.html'));
  const buildDir = reuse ? releaseDir : join(repoRoot, 'build', 'e2e-host');
  await configureAndBuild(buildDir, webDist);
  return {
    binary: join(buildDir, 'host', 'norvane-crm'),
    restore: async () => {
      if (reuse) await configureAndBuild(buildDir, join(repoRoot, 'web', 'dist'));
    },
  };
}

const execFileAsync = promisify(execFile);

/** Asks the host's window to close as a window manager would, so the web view flushes its storage. */
async function closeWindow(binary: string): Promise<boolean> {
  const id = await hostWindowId();
  if (!id) return false;
  const tool = join(dirname(binary), 'tests', 'window', 'x11-window');
  return execFileAsync(tool, ['close', id]).then(
    () => true,
    () => false,
  );
}

export function vaultFile(home: string): string {
  return join(home, '.local', 'share', APP_IDENTIFIER, 'norvane-vault.hold');
}

/** The X window id of the host's main window, or null while there is none. */
export async function hostWindowId(): Promise<string | null> {
  const found = await execFileAsync('xdotool', ['search', '--name', '^Norvane CRM$']).catch(() => null);
  return found?.stdout.split(/\s+/).find(Boolean) ?? null;
}

/** Saves what the host's window shows as a PNG file (for a person to look at; no test reads it). */
export async function shootWindow(binary: string, file: string): Promise<void> {
  const id = await hostWindowId();
  if (!id) throw new Error('no host window to take a picture of');
  await mkdir(dirname(file), { recursive: true });
  await execFileAsync(join(dirname(binary), 'tests', 'window', 'x11-window'), ['shot', id, file]);
}

/** Resident memory in bytes of each web content process (WebKitWebProcess) under the host process. */
export async function webProcessRss(hostPid: number): Promise<number[]> {
  const sizes: number[] = [];
  for (const pid of await descendants(hostPid)) {
    // The kernel keeps 15 characters of the name.
    const name = (await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '')).trim();
    if (name !== 'WebKitWebProcess'.slice(0, 15)) continue;
    const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    const kib = /^VmRSS:\s+(\d+) kB/m.exec(status);
    if (kib) sizes.push(Number(kib[1]) * 1024);
  }
  return sizes;
}

/** Process ids of every descendant of a process (the web view's web, network and storage processes). */
export async function descendants(pid: number): Promise<number[]> {
  const parents = new Map<number, number[]>();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, 'utf8').catch(() => '');
    // The command name in parentheses may hold spaces; the parent id is the second field after it.
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!Number.isFinite(ppid)) continue;
    parents.set(ppid, [...(parents.get(ppid) ?? []), Number(name)]);
  }
  const found: number[] = [];
  const queue = [pid];
  for (let next = queue.shift(); next !== undefined; next = queue.shift()) {
    for (const child of parents.get(next) ?? []) {
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

export type HostRun = { child: ChildProcess; output: () => string; stop: () => Promise<void>; crash: () => Promise<void> };

/** One run of the desktop host with its own home folder; needs an X display (xvfb-run). */
export function startHost(binary: string, home: string, extraEnv: NodeJS.ProcessEnv = {}): HostRun {
  const env: NodeJS.ProcessEnv = { ...process.env, ...extraEnv, HOME: home };
  for (const name of ['XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME']) delete env[name];
  const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
  return {
    child,
    output: () => output,
    stop: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const closed = new Promise((resolve) => child.once('close', resolve));
      const asked = await closeWindow(binary);
      const term = setTimeout(() => child.kill('SIGTERM'), asked ? 15_000 : 0);
      const kill = setTimeout(() => child.kill('SIGKILL'), 25_000);
      await closed;
      clearTimeout(term);
      clearTimeout(kill);
    },
    /** Ends the host and every process of its web view at once with SIGKILL, as a crash would. */
    crash: async () => {
      if (child.exitCode !== null || child.signalCode !== null || child.pid === undefined) return;
      const closed = new Promise((resolve) => child.once('close', resolve));
      const pids = [child.pid, ...(await descendants(child.pid))];
      for (const pid of pids) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      await closed;
    },
  };
}

/** A small window manager (openbox) on the tests' display until `stop` is called. */
export async function startWindowManager(): Promise<{ stop: () => Promise<void> }> {
  const child = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  const closed = new Promise((resolve) => child.once('close', resolve));
  try {
    await until('openbox managing the display', async () => (await execFileAsync('wmctrl', ['-m']).catch(() => null))?.stdout.includes('Openbox'), 30_000);
  } catch (error) {
    child.kill('SIGTERM');
    throw error;
  }
  return {
    stop: async () => {
      child.kill('SIGTERM');
      await closed;
    },
  };
}

export type Point = { x: number; y: number };

/**
 * Takes what lies at `from` in the window with the real pointer and carries it to `to` in small
 * moves, the button held: GTK starts a drag once the pointer passes its threshold, then follows it.
 */
export async function pressAndCarry(window: string, from: Point, to: Point, steps = 20, stepMs = 50): Promise<void> {
  const move = (x: number, y: number) => execFileAsync('xdotool', ['mousemove', '--window', window, String(x), String(y)]);
  await move(from.x, from.y);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await execFileAsync('xdotool', ['mousedown', '1']);
  for (let step = 1; step <= steps; step += 1) {
    await move(Math.round(from.x + ((to.x - from.x) * step) / steps), Math.round(from.y + ((to.y - from.y) * step) / steps));
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}
