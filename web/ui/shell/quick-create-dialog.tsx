import { useRef, useState, type FormEvent } from 'react';
import { toastError, toastSuccess } from '../kit/toast';
import { useDatabase, useLiveQuery } from '../../data/org-database';
import { getUser } from '../../data/session/session-store';
import { UiButton } from '../kit/button';
import { UiDialog, UiDialogClose, UiDialogContent, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../kit/dialog';
import { UiInput } from '../kit/input';
import { DEFAULT_PIPELINE_SQL, defaultPipelineFromRows } from '../../data/records/pipelines';
import { QUICK_CREATE_GOTO, QUICK_CREATE_TITLES, buildQuickCreate } from './quick-create-model';
import type { QuickCreateMode } from './shortcuts';

export type QuickCreateDialogProps = {
  mode: QuickCreateMode | null;
  onClose: () => void;
  /** The tab to show after a creation; a new deal is opened on its board. */
  onGoto: (tab: string, id?: string) => void;
};

function sessionUserId(): string | null {
  const id = getUser()?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export function QuickCreateDialog({ mode, onClose, onGoto }: QuickCreateDialogProps) {
  const [title, setTitle] = useState('');
  const [second, setSecond] = useState('');
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  // The last mode stays on screen while the dialog closes, so its title does not flicker.
  const [shownMode, setShownMode] = useState<QuickCreateMode>(mode ?? 'task');
  const [wasOpen, setWasOpen] = useState(false);
  const database = useDatabase();
  const pipeline = defaultPipelineFromRows(useLiveQuery(DEFAULT_PIPELINE_SQL).data);

  // Every opening starts from empty fields.
  if (wasOpen !== (mode !== null) || (mode !== null && mode !== shownMode)) {
    setWasOpen(mode !== null);
    if (mode !== null) {
      setShownMode(mode);
      setTitle('');
      setSecond('');
    }
  }

  async function handleSubmit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (mode === null || title.trim() === '' || running.current) return;
    running.current = true;
    setBusy(true);
    try {
      const id = crypto.randomUUID();
      const built = buildQuickCreate({
        mode,
        title,
        second,
        id,
        now: new Date().toISOString(),
        pipeline,
        userId: sessionUserId(),
      });
      if ('error' in built) {
        toastError(built.error);
        return;
      }
      try {
        await database.execute(built.statement.sql, built.statement.params);
      } catch (error) {
        console.error('quick-create:', error);
        toastError('Не удалось создать');
        return;
      }
      toastSuccess(`${QUICK_CREATE_TITLES[mode]} — создано`);
      if (mode === 'deal') onGoto(QUICK_CREATE_GOTO[mode], id);
      else onGoto(QUICK_CREATE_GOTO[mode]);
      onClose();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return (
    <UiDialog open={mode !== null} onOpenChange={(open) => !open && onClose()}>
      <UiDialogContent className="max-w-sm" aria-describedby={undefined}>
        <UiDialogHeader>
          <UiDialogTitle>{QUICK_CREATE_TITLES[shownMode]}</UiDialogTitle>
        </UiDialogHeader>
        <form className="flex flex-col gap-3" onSubmit={handleSubmit}>
          <UiInput
            autoFocus
            aria-label={shownMode === 'lead' ? 'Имя лида' : 'Название'}
            placeholder={shownMode === 'lead' ? 'Имя лида' : 'Название'}
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
          {shownMode === 'deal' && (
            <UiInput
              aria-label="Бюджет"
              inputMode="decimal"
              placeholder="Бюджет, ₽ (необязательно)"
              value={second}
              onChange={(event) => setSecond(event.target.value)}
            />
          )}
          {shownMode === 'lead' && (
            <UiInput
              aria-label="Email"
              type="email"
              placeholder="Email (необязательно)"
              value={second}
              onChange={(event) => setSecond(event.target.value)}
            />
          )}
          {/* The form's gap is narrower than the panel's, which the footer's own top edge covers. */}
          <UiDialogFooter className="-mt-3 pt-3">
            <UiDialogClose asChild>
              <UiButton type="button" variant="outline">
                Отмена
              </UiButton>
            </UiDialogClose>
            <UiButton type="submit" disabled={busy || title.trim() === ''}>
              Создать
            </UiButton>
          </UiDialogFooter>
        </form>
      </UiDialogContent>
    </UiDialog>
  );
}
