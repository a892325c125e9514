// Stand-in start page until the sign-in screen and the shell land: a bare sign-in form and a
// signed-in view that keeps the organisation's database connected.
import { StrictMode, useEffect, useState, type FormEvent } from 'react';
import { createRoot } from 'react-dom/client';
import { Toaster } from 'sonner';
import { BackendApi } from '../data/backend-api';
import { OrgDatabaseProvider, useLiveQuery, useSyncStatus, useUploadQueueCount } from '../data/org-database';
import { clearSession, initSessionStorage, useSession, useSessionReady } from '../data/session-store';
import './index.css';

function SignInForm() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const handleSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError(null);
    BackendApi.login(email.trim(), password)
      .catch((failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => setBusy(false));
  };

  return (
    <form onSubmit={handleSubmit} className="mx-auto mt-24 flex w-80 flex-col gap-3" aria-label="Вход">
      <h1 className="text-xl font-semibold">Norvane CRM</h1>
      <input aria-label="Почта" type="email" value={email} onChange={(e) => setEmail(e.target.value)} className="rounded border px-2 py-1" />
      <input aria-label="Пароль" type="password" value={password} onChange={(e) => setPassword(e.target.value)} className="rounded border px-2 py-1" />
      <button type="submit" disabled={busy} className="rounded bg-black px-3 py-1 text-white">
        Войти
      </button>
      {error !== null && <p role="alert">{error}</p>}
    </form>
  );
}

function SignedIn() {
  const { user } = useSession();
  const status = useSyncStatus();
  const queued = useUploadQueueCount();
  const { data } = useLiveQuery<{ n: number }>('SELECT count(*) AS n FROM "Task"');
  return (
    <main className="p-6">
      <p data-testid="user">{user?.name ?? ''}</p>
      <p data-testid="organization">{user?.organizationName ?? ''}</p>
      <p data-testid="sync">{status.connected ? 'connected' : 'offline'} {status.hasSynced ? 'synced' : 'not-synced'}</p>
      <p data-testid="tasks">{data[0]?.n ?? 0}</p>
      <p data-testid="queued">{queued}</p>
      <button type="button" onClick={clearSession} className="rounded border px-3 py-1">
        Выйти
      </button>
    </main>
  );
}

function StandInRoot() {
  const ready = useSessionReady();
  const { token, user } = useSession();
  useEffect(() => {
    void initSessionStorage();
  }, []);
  if (!ready) return <p className="p-6">Загрузка…</p>;
  if (!token) return <SignInForm />;
  return (
    <OrgDatabaseProvider orgId={user?.organizationId ?? null}>
      <SignedIn />
    </OrgDatabaseProvider>
  );
}

if (import.meta.env.VITE_E2E_HOOKS === '1') {
  void import('../data/e2e-hooks').then((hooks) => hooks.installE2eHooks());
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <StandInRoot />
      <Toaster position="bottom-right" richColors />
    </StrictMode>,
  );
}
