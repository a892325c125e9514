import type { ComponentProps } from 'react';
import { Label as LabelPrimitive } from 'radix-ui';
import { mergeClasses } from './merge-classes';

export type UiLabelProps = ComponentProps<typeof LabelPrimitive.Root>;

export function UiLabel({ className, ...props }: UiLabelProps) {
  return (
    <LabelPrimitive.Root
      data-slot="label"
      className={mergeClasses(
        // A label stands before its control in a form field, so it looks at the sibling after it.
        'text-sm leading-none font-medium peer-disabled:cursor-not-allowed peer-disabled:opacity-70 group-data-[disabled=true]:cursor-not-allowed group-data-[disabled=true]:opacity-70 [&:has(+:disabled)]:cursor-not-allowed [&:has(+:disabled)]:opacity-70',
        className,
      )}
      {...props}
    />
  );
}
