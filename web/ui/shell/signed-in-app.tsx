import { OrgDatabaseProvider } from '../../data/org-database';
import { AppShell } from './app-shell';

// Part of the same chunk, so the root can start opening the database while the user signs in.
export { openLikelyDatabase } from '../../data/database-registry';

export type SignedInAppProps = { orgId: string | null };

// The signed-in half (sync client, database, shell) loads apart from the sign-in screen.
export function SignedInApp({ orgId }: SignedInAppProps) {
  return (
    <OrgDatabaseProvider orgId={orgId}>
      <AppShell />
    </OrgDatabaseProvider>
  );
}
