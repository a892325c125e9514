import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { keepTestInstrumentsOut } from '../../vite.config';

// A small page with a testing/ folder of its own, built as the application is built.
async function buildPage(entry: string): Promise<void> {
  const root = await mkdtemp(path.join(os.tmpdir(), 'norvane-bundle-check-'));
  try {
    await mkdir(path.join(root, 'testing'));
    await writeFile(path.join(root, 'index.html'), '<script type="module" src="./entry.js"></script>\n');
    await writeFile(path.join(root, 'entry.js'), entry);
    await writeFile(path.join(root, 'testing', 'probe.js'), 'export const probe = () => document.title;\n');
    await writeFile(path.join(root, 'testing', 'echo.js'), 'self.onmessage = (event) => self.postMessage(event.data);\n');
    await build({
      root,
      configFile: false,
      logLevel: 'silent',
      plugins: [keepTestInstrumentsOut()],
      worker: { format: 'es', plugins: () => [keepTestInstrumentsOut()] },
      build: { write: false },
    });
  } finally {
    await rm(root, { recursive: true, force: true });
  }
}

const STATIC = "import { probe } from './testing/probe.js';\nconsole.log(probe());\n";
// What ui/main.tsx does.
const E2E_ONLY =
  "if (import.meta.env.VITE_E2E_HOOKS === '1') void import('./testing/probe.js').then((m) => console.log(m.probe()));\n";
const DYNAMIC = "void import('./testing/probe.js').then((m) => console.log(m.probe()));\n";
const WORKER = "new Worker(new URL('./testing/echo.js', import.meta.url), { type: 'module' }).postMessage(1);\n";

describe('keepTestInstrumentsOut', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each([
    { name: 'a static import', entry: STATIC, e2e: '', refused: 'testing/probe.js' },
    { name: 'a dynamic import that only e2e builds keep', entry: E2E_ONLY, e2e: '', refused: null },
    { name: 'a dynamic import on every path', entry: DYNAMIC, e2e: '', refused: 'testing/probe.js' },
    { name: 'a worker', entry: WORKER, e2e: '', refused: 'testing/echo.js' },
    { name: 'a static import in an e2e build', entry: STATIC, e2e: '1', refused: null },
    { name: 'the e2e-only import in an e2e build', entry: E2E_ONLY, e2e: '1', refused: null },
  ])('$name', { timeout: 60_000 }, async ({ entry, e2e, refused }) => {
    vi.stubEnv('VITE_E2E_HOOKS', e2e);
    if (refused === null) await expect(buildPage(entry)).resolves.toBeUndefined();
    else await expect(buildPage(entry)).rejects.toThrow(`test instruments in the production bundle: ${refused}`);
  });
});
