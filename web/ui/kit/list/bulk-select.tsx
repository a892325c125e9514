import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';

export type BulkSelectOption = { value: string; label: string };

export type BulkSelectProps = {
  /** Accessible name of the trigger. */
  label: string;
  placeholder: string;
  options: readonly BulkSelectOption[];
  onChoose: (value: string) => void;
  /** Classes of the trigger. */
  className?: string;
};

/** A choice in the selection bar applied to every selected row. */
export function BulkSelect({ label, placeholder, options, onChoose, className }: BulkSelectProps) {
  // The value stays empty, so the placeholder shows again after every choice.
  return (
    <UiSelect value="" onValueChange={onChoose}>
      <UiSelectTrigger aria-label={label} className={className}>
        <UiSelectValue placeholder={placeholder} />
      </UiSelectTrigger>
      <UiSelectContent>
        {options.map((option) => (
          <UiSelectItem key={option.value} value={option.value}>
            {option.label}
          </UiSelectItem>
        ))}
      </UiSelectContent>
    </UiSelect>
  );
}
