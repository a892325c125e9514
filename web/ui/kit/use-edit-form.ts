// The rules every edit dialog shares: the form is filled from the stored row once (on opening, on
// another record, on the row's first arrival) and never while open; until the record's own row is
// there it shows no values, not even the previous record's; a row gone says so; one save at a time;
// a save writes only what the user changed against the values the form was filled with, and
// always ends with its success text (the write still stamps the row's time where it has one).
// When the filled form does not read back (a synced row with a blank required field), its values
// cannot be compared: the form's fields are, one by one, and a value is written only when a field it
// is read from was changed.
import { useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { toastError } from './toast';
import { SAVE_FAILED_MESSAGE } from './with-toast';

function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  // Lists and maps of a form (assignees, custom values) compare by content.
  return typeof a === 'object' && a !== null && typeof b === 'object' && b !== null && JSON.stringify(a) === JSON.stringify(b);
}

/** The entries of `current` whose value differs from `filled`; every entry when there is nothing to compare with. */
export function changedFields<Fields extends object>(filled: Fields | null, current: Fields): Partial<Fields> {
  const changed: Partial<Fields> = {};
  for (const key of Object.keys(current) as (keyof Fields)[]) {
    if (filled === null || !sameValue(filled[key], current[key])) changed[key] = current[key];
  }
  return changed;
}

/** For each stored value, the form fields it is read from. */
export type FieldSources<Form, Values> = { readonly [Key in keyof Values]-?: readonly (keyof Form)[] };

/** The entries of `values` read from a form field that differs between `filled` and `form`. */
export function changedBySource<Form extends object, Values extends object>(
  filled: Form,
  form: Form,
  values: Values,
  sources: FieldSources<Form, Values>,
): Partial<Values> {
  const changed: Partial<Values> = {};
  for (const key of Object.keys(values) as (keyof Values)[]) {
    if (sources[key].some((field) => !sameValue(filled[field], form[field]))) changed[key] = values[key];
  }
  return changed;
}

/**
 * A form reader reads a form against the form as it was filled: a number field still showing what it
 * was filled with is the stored number, checked against no bound.
 */
export type FormReader<Form, Values> = (form: Form, filled: Form | null) => Values | null;

/** A form reader that answers `{ ok, values }`, as `changes` wants it: the values, or null. */
export function okValues<Form, Values>(
  read: (form: Form, filled: Form | null) => { ok: true; values: Values } | { ok: false },
): FormReader<Form, Values> {
  return (form, filled) => {
    const result = read(form, filled);
    return result.ok ? result.values : null;
  };
}

/** A form check: the values of a form read against the form as it was filled, or the message that says why not. */
export type FormCheck<Form, Values> = (form: Form, filled: Form | null) => { ok: true; values: Values } | { ok: false; message: string };

/** The values of the form, and those of them the user changed. */
export type CheckedForm<Values> = { values: Values; changed: Partial<Values> };

export type UseEditFormOptions<Row extends { id: string }, Form> = {
  /** The record edited; null creates a new one. */
  recordId: string | null;
  open: boolean;
  /** The live row of the record, and whether its query is still loading. */
  row: Row | null;
  isLoading: boolean;
  fromRow: (row: Row) => Form;
  /** The form of a new record. */
  empty: () => Form;
  /** Further inputs whose change fills the form anew (presets of a new record). */
  key?: string;
};

export type EditForm<Row, Form> = {
  form: Form;
  set: (change: Partial<Form>) => void;
  setForm: Dispatch<SetStateAction<Form>>;
  /** What the form was filled with from the row, and that row; null when creating or before the row arrived. */
  filled: Form | null;
  filledRow: Row | null;
  /** Editing and the record's row not there yet: show the loading state, save nothing. */
  loading: boolean;
  /** Editing and the row is gone: say so, save nothing. */
  vanished: boolean;
  saving: boolean;
  /** Runs one save at a time; a second trigger while one runs (double click, Ctrl+Enter) is ignored. */
  runSave: (save: () => Promise<void>) => Promise<void>;
  /**
   * The stored values the user changed: `read` gives the values of a form (null when they do not
   * read); `sources` tells them by the form's fields where the filled form does not read.
   */
  changes: <Values extends object>(read: FormReader<Form, Values>, values: Values, sources: FieldSources<Form, Values>) => Partial<Values>;
  /** The form read by `check`; null, once its message is shown, when it does not read. */
  checked: <Values extends object>(check: FormCheck<Form, Values>, sources: FieldSources<Form, Values>) => CheckedForm<Values> | null;
};

type FillState<Row, Form> = { key: string; open: boolean; filled: Form | null; filledRow: Row | null; form: Form };

export function useEditForm<Row extends { id: string }, Form extends object>(options: UseEditFormOptions<Row, Form>): EditForm<Row, Form> {
  const { recordId, open, fromRow, empty } = options;
  const editing = recordId !== null;
  // A row of another id is an earlier query's result, not this record's.
  const row = options.row !== null && options.row.id === recordId ? options.row : null;
  const rowLoading = options.isLoading || (options.row !== null && row === null);
  const key = JSON.stringify([recordId, options.key ?? null]);
  const fresh = (): FillState<Row, Form> => {
    const filledRow = editing ? row : null;
    const filled = filledRow ? fromRow(filledRow) : null;
    return { key, open, filled, filledRow, form: filled ?? empty() };
  };
  const [state, setState] = useState<FillState<Row, Form>>(fresh);
  const busy = useRef(false);
  const [saving, setSaving] = useState(false);

  let current = state;
  if (state.key !== key || state.open !== open) current = fresh();
  else if (editing && state.filled === null && row) {
    const filled = fromRow(row);
    current = { ...state, filled, filledRow: row, form: filled };
  }
  if (current !== state) setState(current);

  const vanished = editing && open && !rowLoading && row === null;
  const loading = editing && open && current.filled === null && !vanished;

  const changes = <Values extends object>(read: FormReader<Form, Values>, values: Values, sources: FieldSources<Form, Values>): Partial<Values> => {
    const filled = current.filled;
    if (filled === null) return changedFields(null, values);
    const filledValues = read(filled, filled);
    return filledValues === null ? changedBySource(filled, current.form, values, sources) : changedFields(filledValues, values);
  };

  const setForm: Dispatch<SetStateAction<Form>> = (change) =>
    setState((previous) => ({ ...previous, form: typeof change === 'function' ? (change as (form: Form) => Form)(previous.form) : change }));

  return {
    form: current.form,
    set: (change) => setForm((form) => ({ ...form, ...change })),
    setForm,
    filled: current.filled,
    filledRow: current.filledRow,
    loading,
    vanished,
    saving,
    runSave: async (save) => {
      if (busy.current) return;
      busy.current = true;
      setSaving(true);
      try {
        await save();
      } catch (error) {
        // Writes report their own failures through withToast; this is what slipped past one.
        console.error('[save]', error);
        toastError(SAVE_FAILED_MESSAGE);
      } finally {
        busy.current = false;
        setSaving(false);
      }
    },
    changes,
    checked: (check, sources) => {
      const result = check(current.form, current.filled);
      if (!result.ok) {
        toastError(result.message);
        return null;
      }
      return { values: result.values, changed: changes(okValues(check), result.values, sources) };
    },
  };
}
