import { FormField } from '../../kit/form-field';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';

export type CodeSelectProps = {
  label: string;
  value: string;
  options: readonly (readonly [string, string])[];
  placeholder?: string;
  onChange: (value: string) => void;
};

/** A labelled select of (code, label) pairs; an empty value shows the placeholder. */
export function CodeSelect({ label, value, options, placeholder, onChange }: CodeSelectProps) {
  const known = value === '' || options.some(([code]) => code === value);
  return (
    <FormField label={label}>
      <UiSelect value={known ? value : ''} onValueChange={onChange}>
        <UiSelectTrigger aria-label={label}>
          <UiSelectValue placeholder={placeholder} />
        </UiSelectTrigger>
        <UiSelectContent>
          {options.map(([code, text]) => (
            <UiSelectItem key={code} value={code}>
              {text}
            </UiSelectItem>
          ))}
        </UiSelectContent>
      </UiSelect>
    </FormField>
  );
}
