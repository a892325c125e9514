// Handles for the end-to-end tests, present only in builds made with VITE_E2E_HOOKS=1. A page that
// no test tool can script (the desktop host's window) takes its orders from a test agent instead:
// a loopback server named by VITE_E2E_AGENT_URL that hands out commands from a fixed list.
import { BackendApi } from './backend-api';
import { clearDatabase, connectDatabase, disconnectDatabase, getDatabase } from './database-registry';
import { readDatabaseFileMap, resolveDatabaseFile } from './database-files';
import {
  clearSession,
  getToken,
  getUser,
  initSessionStorage,
  isDesktopHost,
  setSession,
  subscribeSession,
} from './session-store';

type AgentCommand = { id: number; name: string; key?: string; value?: string; email?: string; password?: string };

async function runCommand(command: AgentCommand): Promise<unknown> {
  switch (command.name) {
    case 'state':
      await initSessionStorage();
      return { token: getToken(), user: getUser(), desktopHost: isDesktopHost(), storage: { ...localStorage } };
    case 'setLocalStorage':
      localStorage.setItem(command.key ?? '', command.value ?? '');
      return null;
    case 'signIn':
      return BackendApi.login(command.email ?? '', command.password ?? '');
    case 'signOut':
      clearSession();
      return null;
    case 'reload':
      setTimeout(() => location.reload(), 0);
      return null;
    default:
      throw new Error(`unknown agent command ${command.name}`);
  }
}

function startAgent(agentUrl: string): void {
  const post = (path: string, body: unknown) =>
    fetch(`${agentUrl}/${path}`, { method: 'POST', body: JSON.stringify(body) }).catch(() => undefined);
  window.addEventListener('error', (event) => void post('page-error', { message: String(event.message) }));
  window.addEventListener('unhandledrejection', (event) => void post('page-error', { message: String(event.reason) }));
  subscribeSession(() => void post('event', { name: 'session', token: getToken() }));
  const loop = async () => {
    for (;;) {
      const response = await fetch(`${agentUrl}/next`).catch(() => null);
      if (!response || !response.ok) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        continue;
      }
      if (response.status === 204) continue;
      const command = (await response.json()) as AgentCommand;
      try {
        await post('result', { id: command.id, ok: true, value: await runCommand(command) });
      } catch (error) {
        await post('result', { id: command.id, ok: false, error: String(error) });
      }
    }
  };
  void post('event', { name: 'loaded' }).then(loop);
}

export function installE2eHooks(): void {
  Object.assign(window, {
    norvaneE2E: {
      BackendApi,
      getDatabase,
      connectDatabase,
      disconnectDatabase,
      clearDatabase,
      resolveDatabaseFile,
      readDatabaseFileMap,
      getToken,
      getUser,
      setSession,
      clearSession,
    },
  });
  const agentUrl = import.meta.env.VITE_E2E_AGENT_URL;
  if (agentUrl) startAgent(agentUrl);
}
