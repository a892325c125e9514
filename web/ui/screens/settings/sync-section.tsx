import { useState } from 'react';
import { Cloud, CloudOff, Database, RefreshCw, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { mergeClasses } from '../../kit/merge-classes';
import { rebuildDatabase, resyncDatabase, sessionDatabase } from '../../../data/database-maintenance';
import { useSyncStatus, useUploadQueueCount } from '../../../data/org-database';
import { BACKEND_BASE_URL } from '../../../data/session/settings';
import { useRefusedChanges } from '../../../data/use-refused-changes';
import { RefusedChangesDialog } from './refused-changes-dialog';
import { InfoRow, SectionCard } from './settings-parts';
import { backendHost, queuedText, refusedLine } from './settings-values';

type Action = 'resync' | 'rebuild' | null;

const REBUILD_TEXT =
  'Локальная копия будет очищена и заново скачана с сервера. Неотправленные (ожидающие выгрузки) изменения будут потеряны. Продолжить?';

export function SyncSection() {
  const { connected } = useSyncStatus();
  const queued = useUploadQueueCount();
  const [running, setRunning] = useState<Action>(null);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const refused = useRefusedChanges();
  const [refusedOpen, setRefusedOpen] = useState(false);
  const refusedText = refusedLine(refused.changes.length);

  const run = async (action: 'resync' | 'rebuild') => {
    setRunning(action);
    setMessage(null);
    try {
      if (action === 'resync') {
        await resyncDatabase(sessionDatabase());
        setMessage('Соединение синка пересоздано.');
      } else {
        await rebuildDatabase(sessionDatabase());
        setMessage('Локальная база пересобрана — данные заново скачаны.');
      }
    } catch (error) {
      console.error(`${action}:`, error);
      setMessage(action === 'resync' ? 'Не удалось пересоздать соединение.' : 'Не удалось пересобрать локальную базу.');
    }
    setRunning(null);
  };

  return (
    <SectionCard icon={Database} title="Синхронизация и данные">
      <InfoRow
        label="Состояние"
        value={
          connected ? (
            <span className="inline-flex items-center gap-1.5 text-primary">
              <Cloud className="size-3.5" aria-hidden="true" />
              Подключено
            </span>
          ) : (
            <span className="inline-flex items-center gap-1.5 text-destructive">
              <CloudOff className="size-3.5" aria-hidden="true" />
              Оффлайн
            </span>
          )
        }
      />
      <InfoRow label="Ожидают выгрузки" value={queuedText(queued)} />
      <InfoRow label="Бэкенд" value={backendHost(BACKEND_BASE_URL)} />
      {refusedText && refused.ownerId !== null && (
        <>
          <button
            type="button"
            data-slot="refused-line"
            className="py-1.5 text-left text-sm font-medium text-destructive underline-offset-4 hover:underline"
            onClick={() => setRefusedOpen(true)}
          >
            {refusedText}
          </button>
          <RefusedChangesDialog open={refusedOpen} onOpenChange={setRefusedOpen} changes={refused.changes} ownerId={refused.ownerId} />
        </>
      )}
      <div className="mt-3 flex flex-wrap gap-2">
        <UiButton variant="outline" size="sm" data-action="resync" disabled={running !== null} onClick={() => void run('resync')}>
          <RefreshCw className={mergeClasses(running === 'resync' && 'animate-spin')} />
          Синхронизировать сейчас
        </UiButton>
        <UiButton variant="outline" size="sm" data-action="rebuild" disabled={running !== null} onClick={() => setConfirmOpen(true)}>
          <Trash2 />
          Пересобрать локальную базу
        </UiButton>
      </div>
      {message && (
        <p data-slot="sync-message" className="mt-2 text-xs text-muted-foreground">
          {message}
        </p>
      )}
      <ConfirmDialog
        open={confirmOpen}
        onOpenChange={setConfirmOpen}
        title="Пересобрать локальную базу?"
        description={REBUILD_TEXT}
        confirmLabel="Пересобрать"
        onConfirm={() => run('rebuild')}
      />
    </SectionCard>
  );
}
