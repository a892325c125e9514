import type { ComponentProps } from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { mergeClasses } from './merge-classes';

export const badgeVariants = cva(
  'inline-flex items-center rounded-md border px-2.5 py-0.5 text-xs font-semibold transition-colors',
  {
    variants: {
      variant: {
        default: 'border-transparent bg-primary text-primary-foreground',
        secondary: 'border-transparent bg-secondary text-secondary-foreground',
        destructive: 'border-transparent bg-destructive text-destructive-foreground',
        outline: 'text-foreground',
      },
    },
    defaultVariants: { variant: 'default' },
  },
);

export type UiBadgeProps = ComponentProps<'span'> & VariantProps<typeof badgeVariants>;

export function UiBadge({ className, variant, ...props }: UiBadgeProps) {
  return <span data-slot="badge" className={mergeClasses(badgeVariants({ variant }), className)} {...props} />;
}
