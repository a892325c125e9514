import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

/** Why a field's text was not taken, under the field; the field names it with aria-describedby. */
export function FieldError({ className, ...props }: ComponentProps<'p'>) {
  return <p role="alert" data-slot="field-error" className={mergeClasses('text-xs text-destructive', className)} {...props} />;
}
