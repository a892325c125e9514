import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { realpathSync } from 'node:fs';
import path from 'node:path';
import { normalizePath, type Plugin } from 'vite';

// The local database runs the asynchronous SQLite build on IndexedDB, without encryption; the
// library's other three builds (about 5 MB of wasm) can never load, so they are left out.
const UNUSED_SQLITE_BUILDS = /@journeyapps\/wa-sqlite\/dist\/(mc-wa-sqlite-async|mc-wa-sqlite|wa-sqlite)\.mjs$/;
const UNUSED_BUILD_ID = '\0unused-sqlite-build';

function onlyTheUsedSqliteBuild(): Plugin {
  return {
    name: 'only-the-used-sqlite-build',
    // The unit tests run the synchronous build in Node.
    apply: 'build',
    enforce: 'pre',
    resolveId(source) {
      return UNUSED_SQLITE_BUILDS.test(source) ? UNUSED_BUILD_ID : null;
    },
    load(id) {
      if (id !== UNUSED_BUILD_ID) return null;
      return 'export default function () { throw new Error("this SQLite build is not part of the application"); }';
    },
  };
}

/**
 * Fails a production build whose output holds a module of web/testing, naming it. The test
 * instruments reach the page only through the dynamic import that e2e builds (VITE_E2E_HOOKS=1) keep
 * and production builds drop; a static import anywhere would ship them to every user.
 */
export function keepTestInstrumentsOut(): Plugin {
  let root = '';
  let e2eBuild = false;
  return {
    name: 'keep-test-instruments-out',
    apply: 'build',
    configResolved(config) {
      // Module ids are real paths; a checkout reached through a symlink must still match.
      root = normalizePath(realpathSync(config.root));
      e2eBuild = config.env.VITE_E2E_HOOKS === '1';
    },
    generateBundle(_options, bundle) {
      if (e2eBuild) return;
      const testing = `${root}/testing/`;
      const found = Object.values(bundle)
        .flatMap((output) => (output.type === 'chunk' ? output.moduleIds : []))
        .map((id) => normalizePath(id.split('?')[0]))
        .filter((id) => id.startsWith(testing));
      if (found.length > 0) {
        const names = [...new Set(found)].map((id) => path.posix.relative(root, id));
        this.error(`test instruments in the production bundle: ${names.join(', ')}`);
      }
    },
  };
}

export default defineConfig({
  plugins: [onlyTheUsedSqliteBuild(), keepTestInstrumentsOut(), react(), tailwindcss()],
  // The host serves the build from its own scheme at the origin root.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  worker: {
    format: 'es',
    plugins: () => [onlyTheUsedSqliteBuild(), keepTestInstrumentsOut()],
  },
  optimizeDeps: {
    // The sync library ships its own workers and wasm; pre-bundling breaks their URLs.
    exclude: ['@powersync/web', '@journeyapps/wa-sqlite'],
  },
  test: {
    include: ['**/__tests__/**/*.test.ts', '**/__tests__/**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'node',
    // A test's first render loads the kit's modules; on a machine at load 100 one took 31 s.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // Build-time settings for the tests; the application itself has no defaults.
    env: {
      VITE_BACKEND_BASE_URL: 'http://backend.test',
      VITE_SYNC_SERVICE_URL: 'http://backend.test/powersync//',
      VITE_VAULT_PASSWORD: 'test-vault-password-0001',
    },
  },
});
