import { FormField } from './form-field';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from './select';

/** The choices of a code select: (code, label) pairs in the order offered. */
export type CodeOptions = readonly (readonly [string, string])[];

/**
 * What a stored code outside the options shows: "raw" offers it as one more choice reading the code
 * itself; "empty" shows the placeholder and keeps the code as the value until another is chosen.
 */
export type UnknownCodeDisplay = 'raw' | 'empty';

export type CodeSelectProps = {
  /** The field's label, also the trigger's accessible name. */
  label: string;
  value: string;
  options: CodeOptions;
  unknown: UnknownCodeDisplay;
  placeholder?: string;
  onValueChange: (value: string) => void;
};

function isOffered(options: CodeOptions, value: string): boolean {
  return options.some(([code]) => code === value);
}

/** The items of a code select: the options, then a stored code outside them as itself. */
export function CodeSelectItems({ options, current }: { options: CodeOptions; current: string }) {
  return (
    <>
      {options.map(([code, text]) => (
        <UiSelectItem key={code} value={code}>
          {text}
        </UiSelectItem>
      ))}
      {current !== '' && !isOffered(options, current) && <UiSelectItem value={current}>{current}</UiSelectItem>}
    </>
  );
}

/** A labelled select over a table of codes. */
export function CodeSelect({ label, value, options, unknown, placeholder, onValueChange }: CodeSelectProps) {
  const shown = unknown === 'raw' || isOffered(options, value) ? value : '';
  return (
    <FormField label={label}>
      <UiSelect value={shown} onValueChange={onValueChange}>
        <UiSelectTrigger aria-label={label}>
          <UiSelectValue placeholder={placeholder} />
        </UiSelectTrigger>
        <UiSelectContent>
          <CodeSelectItems options={options} current={unknown === 'raw' ? value : ''} />
        </UiSelectContent>
      </UiSelect>
    </FormField>
  );
}
