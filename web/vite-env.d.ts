/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BACKEND_BASE_URL?: string;
  readonly VITE_SYNC_SERVICE_URL?: string;
  readonly VITE_VAULT_PASSWORD?: string;
  readonly VITE_E2E_HOOKS?: string;
  readonly VITE_E2E_AGENT_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
