// Deployment settings are fixed at build time (VITE_* variables of the build); the code carries no
// defaults, so a build made without them stops at start-up instead of talking to a wrong server.

function requireSetting(name: string, value: string | undefined): string {
  if (value === undefined || value === '') {
    throw new Error(`Настройка сборки ${name} не задана`);
  }
  return value;
}

/** The sync client refuses an endpoint that ends in "/", so every trailing "/" goes. */
export function trimTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

export const BACKEND_BASE_URL: string = requireSetting('VITE_BACKEND_BASE_URL', import.meta.env.VITE_BACKEND_BASE_URL);

export const SYNC_SERVICE_URL: string = trimTrailingSlashes(
  requireSetting('VITE_SYNC_SERVICE_URL', import.meta.env.VITE_SYNC_SERVICE_URL),
);

export const VAULT_PASSWORD: string = requireSetting('VITE_VAULT_PASSWORD', import.meta.env.VITE_VAULT_PASSWORD);

export const VAULT_CLIENT_NAME = 'norvane';
export const VAULT_FILE_NAME = 'norvane-vault.hold';
export const TOKEN_KEY = 'norvane.desktop.token';
export const USER_KEY = 'norvane.desktop.user';
export const DEFAULT_DATABASE_FILE = 'norvane-crm.db';
export const DATABASE_FILES_KEY = 'norvane.dbfiles';
