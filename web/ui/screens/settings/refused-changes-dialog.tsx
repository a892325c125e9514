import { useState } from 'react';
import { useDatabase } from '../../../data/org-database';
import { deleteRefused, resendRefused, type RefusedChange } from '../../../data/sync/refused-changes';
import { REFUSED_ACTION, REFUSED_FILE, REFUSED_FILE_TYPE, recordName, refusalReason, refusedFileText } from '../../../data/sync/refused-upload';
import { downloadFile } from '../../../shared/download-file';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { withToast } from '../../kit/with-toast';
import { REFUSED_SHOWN_MAX, refusedDeleteText, refusedMoreText } from './settings-values';

export type RefusedChangesDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  changes: RefusedChange[];
  ownerId: string;
};

const DESCRIPTION =
  'Сервер не принял эти изменения. Они хранятся только на этом устройстве, пока вы не отправите их снова, не сохраните в файл или не удалите.';

/**
 * The signed-in account's refused changes: each record with the backend's reason, and what to do with
 * them. The list is the one read when the dialog opened: its file, "Отправить снова" and "Удалить" act on
 * exactly those changes, never on one refused while the dialog was open.
 */
export function RefusedChangesDialog({ open, onOpenChange, changes: current, ownerId }: RefusedChangesDialogProps) {
  const database = useDatabase();
  const [busy, setBusy] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [changes, setChanges] = useState(current);
  const [listedOpen, setListedOpen] = useState(open);
  if (listedOpen !== open) {
    setListedOpen(open);
    if (open) setChanges(current);
  }
  const listedIds = changes.map((change) => change.id);
  const more = refusedMoreText(changes.length);

  const run = async (action: () => Promise<unknown>, success?: string) => {
    if (busy) return;
    setBusy(true);
    const done = await withToast(action, success ? { success } : {});
    setBusy(false);
    if (done !== null) onOpenChange(false);
  };

  const handleSave = () => downloadFile(REFUSED_FILE, refusedFileText(changes, new Date().toISOString()), REFUSED_FILE_TYPE);

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent className="max-w-lg">
        <UiDialogHeader>
          <UiDialogTitle>Отклонённые изменения</UiDialogTitle>
          <UiDialogDescription>{DESCRIPTION}</UiDialogDescription>
        </UiDialogHeader>
        <ul data-slot="refused-list" className="max-h-80 space-y-2 overflow-y-auto text-sm">
          {changes.slice(0, REFUSED_SHOWN_MAX).map((change) => (
            <li key={change.id} data-slot="refused-item">
              <div data-slot="refused-record" className="font-medium">
                {recordName(change.op.table, change.title)}
              </div>
              <div data-slot="refused-reason" className="text-xs text-muted-foreground">
                {refusalReason(change)}
              </div>
            </li>
          ))}
          {more && <li className="text-xs text-muted-foreground">{more}</li>}
        </ul>
        <UiDialogFooter>
          <UiButton variant="outline" disabled={busy} onClick={handleSave}>
            {REFUSED_ACTION}
          </UiButton>
          <UiButton
            variant="outline"
            disabled={busy}
            onClick={() => void run(() => resendRefused(database, ownerId, listedIds), 'Изменения снова поставлены в очередь выгрузки')}
          >
            Отправить снова
          </UiButton>
          <UiButton variant="destructive" disabled={busy} onClick={() => setConfirmOpen(true)}>
            Удалить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
      <ConfirmDialog
        open={confirmOpen}
        onOpenChange={setConfirmOpen}
        title="Удалить отклонённые изменения?"
        description={refusedDeleteText(changes.length)}
        onConfirm={() => run(() => deleteRefused(database, ownerId, listedIds))}
      />
    </UiDialog>
  );
}
