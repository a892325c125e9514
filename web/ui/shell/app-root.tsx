import { useEffect } from 'react';
import { RefreshCw } from 'lucide-react';
import { OrgDatabaseProvider } from '../../data/org-database';
import { initSessionStorage, useSession, useSessionReady } from '../../data/session-store';
import { AppShell } from './app-shell';
import { SignInScreen } from './sign-in-screen';

export function AppRoot() {
  const ready = useSessionReady();
  const { token, user } = useSession();

  useEffect(() => {
    void initSessionStorage();
  }, []);

  if (!ready) {
    return (
      <div className="flex h-screen w-screen items-center justify-center gap-2 bg-background text-sm text-muted-foreground">
        <RefreshCw className="size-4 animate-spin" aria-hidden />
        Загрузка…
      </div>
    );
  }
  if (!token) return <SignInScreen />;
  const orgId = typeof user?.organizationId === 'string' && user.organizationId !== '' ? user.organizationId : null;
  return (
    <OrgDatabaseProvider orgId={orgId}>
      <AppShell />
    </OrgDatabaseProvider>
  );
}
