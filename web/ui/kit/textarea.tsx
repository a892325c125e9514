import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

export type UiTextareaProps = ComponentProps<'textarea'>;

export function UiTextarea({ className, ...props }: UiTextareaProps) {
  return (
    <textarea
      data-slot="textarea"
      className={mergeClasses(
        'flex min-h-16 w-full resize-y rounded-md border border-input bg-transparent px-3 py-2 text-sm shadow-sm transition-colors outline-none placeholder:text-muted-foreground focus-visible:ring-1 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50',
        className,
      )}
      {...props}
    />
  );
}
