import { useEffect, useRef, useState } from 'react';
import { toastError, toastSuccess } from '../kit/toast';
import { BackendApi } from '../../data/session/backend-api';
import { useSession } from '../../data/session/session-store';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../kit/select';
import { currentIdentity, switchErrorText, usableWorkspaces, workspaceDisplayName, type WorkspaceEntry } from './workspace-model';

export function WorkspaceSwitcher() {
  const { user } = useSession();
  const organizationId = typeof user?.organizationId === 'string' ? user.organizationId : null;
  const [workspaces, setWorkspaces] = useState<WorkspaceEntry[]>([]);
  const [busy, setBusy] = useState(false);
  // A second choice before the select re-renders disabled must not start a second switch.
  const running = useRef(false);

  useEffect(() => {
    let current = true;
    BackendApi.listWorkspaces().then(
      (list) => {
        if (current) setWorkspaces(usableWorkspaces(list));
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [organizationId]);

  const identity = currentIdentity(user);
  const name = workspaceDisplayName(user, workspaces);

  async function handleChange(userId: string) {
    if (running.current || userId === identity) return;
    running.current = true;
    setBusy(true);
    try {
      await BackendApi.switchWorkspace(userId);
      const chosen = workspaces.find((entry) => entry.userId === userId)?.organizationName ?? '';
      toastSuccess(`Пространство: ${chosen}`);
    } catch (error) {
      toastError(switchErrorText(error));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  if (workspaces.length < 2) {
    return (
      <div className="truncate text-sm font-medium" title={name}>
        {name}
      </div>
    );
  }
  return (
    <UiSelect value={identity} onValueChange={(value) => void handleChange(value)} disabled={busy}>
      <UiSelectTrigger aria-label="Пространство" className="h-9 w-full">
        <UiSelectValue placeholder={name} />
      </UiSelectTrigger>
      <UiSelectContent>
        {workspaces.map((entry) => (
          <UiSelectItem key={entry.userId} value={entry.userId}>
            {entry.organizationName}
          </UiSelectItem>
        ))}
      </UiSelectContent>
    </UiSelect>
  );
}
