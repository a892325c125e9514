import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import type { Plugin } from 'vite';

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

export default defineConfig({
  plugins: [onlyTheUsedSqliteBuild(), react(), tailwindcss()],
  // The host serves the build from its own scheme at the origin root.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  worker: {
    format: 'es',
    plugins: () => [onlyTheUsedSqliteBuild()],
  },
  optimizeDeps: {
    // The sync library ships its own workers and wasm; pre-bundling breaks their URLs.
    exclude: ['@powersync/web', '@journeyapps/wa-sqlite'],
  },
  test: {
    include: ['**/__tests__/**/*.test.ts', '**/__tests__/**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'node',
    // Build-time settings for the tests; the application itself has no defaults.
    env: {
      VITE_BACKEND_BASE_URL: 'http://backend.test',
      VITE_SYNC_SERVICE_URL: 'http://backend.test/powersync//',
      VITE_VAULT_PASSWORD: 'test-vault-password-0001',
    },
  },
});
