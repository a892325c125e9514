import type { ComponentProps } from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { Slot } from 'radix-ui';
import { mergeClasses } from './merge-classes';

export const buttonVariants = cva(
  "inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors outline-none focus-visible:ring-1 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4",
  {
    variants: {
      variant: {
        // A disabled filled button loses its colour: at half opacity alone the dark theme's gold still reads as live.
        default: 'bg-primary text-primary-foreground shadow hover:bg-primary/90 disabled:bg-muted disabled:text-muted-foreground disabled:shadow-none',
        destructive: 'bg-destructive text-destructive-foreground shadow-sm hover:bg-destructive/90 disabled:bg-muted disabled:text-muted-foreground disabled:shadow-none',
        outline: 'border border-input bg-background shadow-sm hover:bg-accent hover:text-accent-foreground disabled:shadow-none',
        secondary: 'bg-secondary text-secondary-foreground shadow-sm hover:bg-secondary/80 disabled:text-muted-foreground disabled:shadow-none',
        ghost: 'hover:bg-accent hover:text-accent-foreground',
        link: 'text-primary underline-offset-4 hover:underline',
      },
      size: {
        default: 'h-9 px-4 py-2',
        sm: 'h-8 px-3 text-xs',
        lg: 'h-10 px-8',
        icon: 'size-9',
      },
    },
    defaultVariants: { variant: 'default', size: 'default' },
  },
);

export type UiButtonProps = ComponentProps<'button'> &
  VariantProps<typeof buttonVariants> & {
    /** Renders the single child element (a link, a dialog's close part) with the button's styles. */
    asChild?: boolean;
  };

export function UiButton({ className, variant, size, asChild = false, ...props }: UiButtonProps) {
  const Component = asChild ? Slot.Root : 'button';
  return (
    <Component
      data-slot="button"
      data-variant={variant ?? 'default'}
      className={mergeClasses(buttonVariants({ variant, size }), className)}
      {...props}
    />
  );
}

export type UiButtonLabelProps = ComponentProps<'span'>;

/**
 * A button's text that gives way to its icon alone while the nearest query container (an element
 * with the `@container` class, such as a screen) is narrower than 42rem.
 */
export function UiButtonLabel({ className, ...props }: UiButtonLabelProps) {
  return <span data-slot="button-label" className={mergeClasses('hidden @2xl:inline', className)} {...props} />;
}
