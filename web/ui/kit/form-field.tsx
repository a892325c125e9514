import type { ComponentProps, ReactNode } from 'react';
import { UiLabel } from './label';
import { mergeClasses } from './merge-classes';

export type FormFieldProps = Omit<ComponentProps<'div'>, 'children'> & {
  label: ReactNode;
  htmlFor?: string;
  children: ReactNode;
};

export function FormField({ label, htmlFor, children, className, ...props }: FormFieldProps) {
  return (
    // One column as wide as the field: a long chosen name never widens the form past its dialog. Its rows
    // keep their height in a taller row of fields (a date field's message line), so controls side by side align.
    <div data-slot="form-field" className={mergeClasses('grid grid-cols-[minmax(0,1fr)] content-start gap-1.5', className)} {...props}>
      <UiLabel htmlFor={htmlFor}>{label}</UiLabel>
      {children}
    </div>
  );
}
