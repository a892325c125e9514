import { parseFieldOptions, type CustomFieldDefRow } from '../../../data/records/deal-fields';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { UiDateField } from '../date-field';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';
import { customChecked, customText, type CustomFormValues } from './deal-edit-form';

export type CustomFieldInputsProps = {
  definitions: readonly CustomFieldDefRow[];
  values: CustomFormValues;
  onChange: (key: string, value: string | boolean) => void;
};

/** One editor per field definition, by its type. */
export function CustomFieldInputs({ definitions, values, onChange }: CustomFieldInputsProps) {
  if (definitions.length === 0) return null;
  return (
    <div data-slot="custom-field-inputs" className="grid gap-3 border-t pt-3">
      <h3 className="text-sm font-semibold">Кастомные поля</h3>
      {definitions.map((definition) => (
        <CustomFieldInput key={definition.id} definition={definition} values={values} onChange={onChange} />
      ))}
    </div>
  );
}

type CustomFieldInputProps = Omit<CustomFieldInputsProps, 'definitions'> & { definition: CustomFieldDefRow };

function CustomFieldInput({ definition, values, onChange }: CustomFieldInputProps) {
  const id = `cf-${definition.id}`;
  const key = definition.fieldKey;
  const label = definition.label ?? key ?? '';
  if (!key) return null;
  if (definition.type === 'CHECKBOX') {
    return (
      <label data-slot="custom-field" className="flex items-center gap-2 text-sm font-medium" htmlFor={id}>
        <input
          id={id}
          type="checkbox"
          className="size-4 accent-primary"
          checked={customChecked(values, key)}
          onChange={(event) => onChange(key, event.target.checked)}
        />
        {label}
      </label>
    );
  }
  if (definition.type === 'SELECT') {
    const options = parseFieldOptions(definition.options);
    const current = customText(values, key);
    return (
      <FormField data-slot="custom-field" label={label} htmlFor={id}>
        <UiSelect value={current} onValueChange={(value) => onChange(key, value)}>
          <UiSelectTrigger id={id} aria-label={label}>
            <UiSelectValue placeholder="—" />
          </UiSelectTrigger>
          <UiSelectContent>
            {options.map((option) => (
              <UiSelectItem key={option} value={option}>
                {option}
              </UiSelectItem>
            ))}
            {current !== '' && !options.includes(current) && <UiSelectItem value={current}>{current}</UiSelectItem>}
          </UiSelectContent>
        </UiSelect>
      </FormField>
    );
  }
  if (definition.type === 'DATE') {
    return (
      <FormField data-slot="custom-field" label={label} htmlFor={id}>
        <UiDateField id={id} value={customText(values, key)} onChange={(value) => onChange(key, value)} />
      </FormField>
    );
  }
  const inputType = definition.type === 'NUMBER' ? 'number' : 'text';
  return (
    <FormField data-slot="custom-field" label={label} htmlFor={id}>
      <UiInput id={id} type={inputType} value={customText(values, key)} onChange={(event) => onChange(key, event.target.value)} />
    </FormField>
  );
}
