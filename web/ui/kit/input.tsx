import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

export const inputClasses =
  'flex h-9 w-full min-w-0 rounded-md border border-input bg-transparent px-3 py-1 text-sm shadow-sm transition-colors outline-none placeholder:text-muted-foreground focus-visible:ring-1 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50 file:border-0 file:bg-transparent file:text-sm file:font-medium file:text-foreground';

export type UiInputProps = ComponentProps<'input'>;

const DATE_TYPES = new Set(['date', 'datetime-local', 'month', 'week', 'time']);

export function UiInput({ className, type, ...props }: UiInputProps) {
  // Styled in index.css: an empty date field shows none of the engine's placeholder date.
  const empty = type !== undefined && DATE_TYPES.has(type) && props.value === '';
  return <input data-slot="input" data-empty={empty || undefined} type={type} className={mergeClasses(inputClasses, className)} {...props} />;
}
