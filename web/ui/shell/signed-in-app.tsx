import { OrgDatabaseProvider } from '../../data/org-database';
export { openLikelyDatabase } from '../../data/database-registry';
import { AppShell } from './app-shell';

export type SignedInAppProps = { orgId: string | null };

// The signed-in half (sync client, database, shell) loads apart from the sign-in screen.
export function SignedInApp({ orgId }: SignedInAppProps) {
  return (
    <OrgDatabaseProvider orgId={orgId}>
      <AppShell />
    </OrgDatabaseProvider>
  );
}
