import type { ReactNode } from 'react';
import { UiButton } from './button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from './dialog';
import { EditFormLoading } from './edit-form-loading';
import { FormValidityScope, useFormValidity } from './form-validity';
import { mergeClasses } from './merge-classes';
import { submitOnCtrlEnter } from './submit-on-ctrl-enter';
import type { EditForm } from './use-edit-form';
import { withToast, type WithToastOptions } from './with-toast';

// One column as wide as the panel: no field's content widens the form past it.
const FIELDS_GRID = 'grid grid-cols-[minmax(0,1fr)] gap-3';

/** A save a dialog asks for: its write, and the texts that report it. */
export type EditSave = WithToastOptions & { write: () => Promise<unknown> };

export type EditDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The panel's data-slot, by which the screens' tests find the dialog. */
  slot: string;
  /** Classes of the panel (its width). */
  className?: string;
  title: ReactNode;
  /** Under the title; read only by screen readers unless `showDescription`. */
  description: ReactNode;
  showDescription?: boolean;
  /** Said instead of the description once the record's row is gone. */
  vanishedNotice: string;
  /** The dialog's form: while it loads, its row is gone or a save runs, nothing is saved. */
  edit: Pick<EditForm<unknown, unknown>, 'loading' | 'vanished' | 'saving' | 'runSave'>;
  /** Placeholder rows while the record's row is on its way, where the form cannot be measured. */
  loadingRows: number;
  /** The dialog's own condition for saving, such as a required field filled. */
  canSave?: boolean;
  /**
   * Asked only when the save button could be pressed, one save at a time: the write, or null when
   * there is nothing to write (the dialog has said why). The dialog closes once the write succeeds.
   */
  onSave: () => EditSave | null;
  saveLabel?: string;
  /** Whether Ctrl+Enter (Command+Enter) in the dialog saves, under the button's condition. */
  ctrlEnterSaves?: boolean;
  /** Classes of the grid the fields stand in. */
  fieldsClassName?: string;
  children: ReactNode;
};

/**
 * The frame of an edit dialog: the title, the description or the notice that the record is gone,
 * the loading placeholders, the fields, and "Отмена" / the save button, whose write is reported
 * through withToast and closes the dialog when it succeeds.
 */
export function EditDialog({
  open,
  onOpenChange,
  slot,
  className,
  title,
  description,
  showDescription = false,
  vanishedNotice,
  edit,
  loadingRows,
  canSave = true,
  onSave,
  saveLabel = 'Сохранить',
  ctrlEnterSaves = true,
  fieldsClassName,
  children,
}: EditDialogProps) {
  const { loading, vanished, saving, runSave } = edit;
  const saveAllowed = canSave && !saving && !loading && !vanished;
  const { validity, refuseInvalid } = useFormValidity();

  const handleSave = () =>
    runSave(async () => {
      if (!saveAllowed) return;
      // A field whose text does not read still holds the value that text replaced: writing it would
      // report a save of something the user did not ask for.
      if (refuseInvalid()) return;
      const save = onSave();
      if (save === null) return;
      const { write, ...texts } = save;
      const written = await withToast(write, texts);
      if (written !== null) onOpenChange(false);
    });

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent
        data-slot={slot}
        className={className}
        onKeyDown={ctrlEnterSaves ? (event) => submitOnCtrlEnter(handleSave, !saveAllowed)(event) : undefined}
      >
        <UiDialogHeader>
          <UiDialogTitle>{title}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : showDescription ? undefined : 'sr-only'}>
            {vanished ? vanishedNotice : description}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={loadingRows} className={mergeClasses(FIELDS_GRID, fieldsClassName)}>
            {children}
          </EditFormLoading>
        ) : (
          <div data-slot="edit-dialog-fields" className={mergeClasses(FIELDS_GRID, fieldsClassName)}>
            <FormValidityScope validity={validity}>{children}</FormValidityScope>
          </div>
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={() => void handleSave()} disabled={!saveAllowed}>
            {saveLabel}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
