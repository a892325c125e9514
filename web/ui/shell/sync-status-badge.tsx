import { Cloud, CloudOff, RefreshCw } from 'lucide-react';
import { useSyncStatus, useUploadQueueCount } from '../../data/org-database';
import { mergeClasses } from '../kit/merge-classes';
import { syncBadgeState } from './sync-badge-model';

const ICONS = { offline: CloudOff, uploading: RefreshCw, synced: Cloud } as const;
const TONES = { destructive: 'text-destructive', primary: 'text-primary', muted: 'text-muted-foreground' } as const;

export function SyncStatusBadge() {
  const status = useSyncStatus();
  const queued = useUploadQueueCount();
  const state = syncBadgeState({ connected: status.connected, uploading: status.dataFlowStatus?.uploading === true, queued });
  const Icon = ICONS[state.icon];
  return (
    <span
      data-slot="sync-status"
      title={state.title}
      className={mergeClasses('inline-flex items-center gap-1.5 text-xs font-medium whitespace-nowrap', TONES[state.tone])}
    >
      {/* Eight steps a turn: a smooth spin repainted the header under its blur at every frame while a
          queue drained, and in the desktop window the database worker's storage waits on that thread. */}
      <Icon className={mergeClasses('size-3.5', state.spinning && 'animate-spin-stepped will-change-transform')} aria-hidden />
      {state.text}
    </span>
  );
}
