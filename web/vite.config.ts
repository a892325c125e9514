import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

export default defineConfig({
  plugins: [react(), tailwindcss()],
  // The host serves the build from its own scheme at the origin root.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  worker: {
    format: 'es',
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
