import { useMemo } from 'react';
import { FormField } from './form-field';
import { NONE_VALUE } from './none-value';
import type { RecordOption } from './record-options';
import { UiRecordPicker } from './record-picker';

export type RecordSelectProps<Row extends { id: string }> = {
  /** The field's label, also the picker's accessible name. */
  label: string;
  /** The first choice, "__none__", stored as NULL ("— без компании —"); absent when a record must be chosen. */
  noneLabel?: string;
  placeholder?: string;
  /** The rows of the table's live query. */
  rows: readonly Row[];
  /** The rows' query has not answered yet. */
  loading?: boolean;
  /** A row's text. Define it once outside the component, so the choices are built once per result. */
  rowLabel: (row: Row) => string;
  value: string;
  onValueChange: (value: string) => void;
};

/**
 * A labelled choice of one row of a table, in the record picker: the none choice first, then the
 * rows; a stored id that names no row shows an empty choice and stays the value, so a save keeps it.
 */
export function RecordSelect<Row extends { id: string }>({
  label,
  noneLabel,
  placeholder,
  rows,
  loading,
  rowLabel,
  value,
  onValueChange,
}: RecordSelectProps<Row>) {
  const options = useMemo(() => rows.map((row) => ({ value: row.id, label: rowLabel(row) })), [rows, rowLabel]);
  const fixedOptions = useMemo<readonly RecordOption[] | undefined>(
    () => (noneLabel === undefined ? undefined : [{ value: NONE_VALUE, label: noneLabel }]),
    [noneLabel],
  );
  return (
    <FormField label={label}>
      <UiRecordPicker
        aria-label={label}
        placeholder={placeholder}
        loading={loading}
        value={value}
        fixedOptions={fixedOptions}
        options={options}
        onValueChange={onValueChange}
      />
    </FormField>
  );
}
