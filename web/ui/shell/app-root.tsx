import { lazy, Suspense, useEffect } from 'react';
import { RefreshCw } from 'lucide-react';
import { initSessionStorage, useSession, useSessionReady } from '../../data/session/session-store';
import { SignInScreen } from './sign-in-screen';

const loadSignedInApp = () => import('./signed-in-app');
const SignedInApp = lazy(() => loadSignedInApp().then((module) => ({ default: module.SignedInApp })));

function LoadingView() {
  return (
    <div className="flex h-screen w-screen items-center justify-center gap-2 bg-background text-sm text-muted-foreground">
      <RefreshCw className="size-4 animate-spin" aria-hidden />
      Загрузка…
    </div>
  );
}

export function AppRoot() {
  const ready = useSessionReady();
  const { token, user } = useSession();

  useEffect(() => {
    void initSessionStorage();
    // Fetch the signed-in half while the user types (or the vault opens), so signing in does not
    // wait for it, and start opening the database that the session will most likely use.
    loadSignedInApp()
      .then((module) => module.openLikelyDatabase())
      .catch((error: unknown) => console.error('[database] early open:', error));
  }, []);

  if (!ready) return <LoadingView />;
  if (!token) return <SignInScreen />;
  const orgId = typeof user?.organizationId === 'string' && user.organizationId !== '' ? user.organizationId : null;
  return (
    <Suspense fallback={<LoadingView />}>
      <SignedInApp orgId={orgId} />
    </Suspense>
  );
}
