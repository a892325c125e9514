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
    // One column as wide as the field: a long chosen name never widens the form past its dialog.
    <div data-slot="form-field" className={mergeClasses('grid grid-cols-[minmax(0,1fr)] gap-1.5', className)} {...props}>
      <UiLabel htmlFor={htmlFor}>{label}</UiLabel>
      {children}
    </div>
  );
}
