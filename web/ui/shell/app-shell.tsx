import { useCallback, useEffect, useMemo, useReducer, useState } from 'react';
import { clearSession, getUser } from '../../data/session/session-store';
import { useLiveQuery } from '../../data/org-database';
import { toggleTheme } from '../kit/theme';
import { todayLocalMidnightIso } from '../kit/dates';
import { appTab, type NavigateFn } from './app-tabs';
import { AppSidebar } from './app-sidebar';
import { CommandPalette } from './command-palette';
import { countFromRows } from './count-badge';
import { ErrorBoundary } from './error-boundary';
import { HeldChangesDialog } from './held-changes-dialog';
import { HotkeysDialog } from './hotkeys-dialog';
import { navigationReducer, openTargetFor } from './navigation';
import { NotificationsBell } from './notifications-bell';
import { markNextPaint, SHELL_PAINTED } from '../kit/paint-marks';
import { buildShellCommands } from './palette-commands';
import { QuickCreateDialog } from './quick-create-dialog';
import { NEW_LEADS_SQL, OVERDUE_TASKS_SQL } from './shell-queries';
import type { QuickCreateMode, ShortcutAction } from './shortcuts';
import { SignOutButton } from './sign-out-button';
import { SyncStatusBadge } from './sync-status-badge';
import { readStoredTab, storeTab, toTabKey, type TabKey } from './tabs';
import { ThemeToggle } from './theme-toggle';
import { useMinuteTick } from '../kit/use-minute-tick';
import { useShellShortcuts } from './use-shell-shortcuts';

function textField(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function AppShell() {
  const [navigation, dispatch] = useReducer(navigationReducer, undefined, () => ({ tab: readStoredTab(), request: null, counter: 0 }));
  const [helpOpen, setHelpOpen] = useState(false);
  const [quickMode, setQuickMode] = useState<QuickCreateMode | null>(null);
  const user = getUser();

  const navigate = useCallback<NavigateFn>((tab, id) => {
    storeTab(toTabKey(tab));
    dispatch({ tab, id });
  }, []);

  const handleShortcut = useCallback(
    (action: ShortcutAction) => {
      if (action.type === 'help') setHelpOpen(true);
      else if (action.type === 'navigate') navigate(action.tab);
      else if (action.type === 'quick-create') setQuickMode(action.mode);
    },
    [navigate],
  );
  useShellShortcuts(navigation.tab, handleShortcut);
  useEffect(() => markNextPaint(SHELL_PAINTED), []);

  useMinuteTick();
  const overdue = countFromRows(useLiveQuery(OVERDUE_TASKS_SQL, [todayLocalMidnightIso()]).data);
  const newLeads = countFromRows(useLiveQuery(NEW_LEADS_SQL).data);

  const commands = useMemo(
    () =>
      buildShellCommands({
        navigate: (tab: TabKey) => navigate(tab),
        quickCreate: setQuickMode,
        toggleTheme: () => void toggleTheme(),
        signOut: clearSession,
      }),
    [navigate],
  );

  const tab = appTab(navigation.tab);
  return (
    <div className="flex h-screen w-screen overflow-hidden bg-background text-foreground">
      <AppSidebar
        currentTab={tab.key}
        counts={{ overdueTasks: overdue, newLeads }}
        userLine={textField(user?.name) ?? textField(user?.email)}
        onSelect={(key) => navigate(key)}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="glass flex min-h-14 items-center gap-3 px-5 py-2.5">
          <CommandPalette onNavigate={navigate} commands={commands} />
          <div className="ml-auto flex items-center gap-2">
            <SyncStatusBadge />
            <NotificationsBell onNavigate={navigate} />
            <ThemeToggle />
            <SignOutButton email={textField(user?.email)} />
          </div>
        </header>
        {/* A screen marked data-fills-main (a board) takes the height left under the heading and scrolls inside.
            The scroll bar's room is kept while nothing scrolls, so a screen is as wide as a board as it is as a list. */}
        <main className="min-h-0 flex-1 overflow-x-auto overflow-y-scroll p-5 has-[>[data-fills-main]]:flex has-[>[data-fills-main]]:flex-col" data-tab={tab.key}>
          {tab.key !== 'dashboard' && (
            <div className="mx-auto mb-4 w-full max-w-[56rem] shrink-0">
              <h1 className="text-xl font-bold tracking-tight">{tab.label}</h1>
            </div>
          )}
          <ErrorBoundary>{tab.render({ onNavigate: navigate, openTarget: openTargetFor(navigation, tab.key) })}</ErrorBoundary>
        </main>
      </div>
      <HotkeysDialog open={helpOpen} onOpenChange={setHelpOpen} />
      <HeldChangesDialog />
      <QuickCreateDialog mode={quickMode} onClose={() => setQuickMode(null)} onGoto={(key, id) => navigate(key, id)} />
    </div>
  );
}
