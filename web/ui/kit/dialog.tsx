import { useLayoutEffect, type ComponentProps } from 'react';
import { Dialog as DialogPrimitive } from 'radix-ui';
import { XIcon } from 'lucide-react';
import { mergeClasses } from './merge-classes';

export type UiDialogProps = ComponentProps<typeof DialogPrimitive.Root>;

/** Controlled modal dialog: `open` and `onOpenChange` (Escape, backdrop, close button give false). */
export function UiDialog(props: UiDialogProps) {
  return <DialogPrimitive.Root data-slot="dialog" {...props} />;
}

export function UiDialogTrigger(props: ComponentProps<typeof DialogPrimitive.Trigger>) {
  return <DialogPrimitive.Trigger data-slot="dialog-trigger" {...props} />;
}

export function UiDialogPortal(props: ComponentProps<typeof DialogPrimitive.Portal>) {
  return <DialogPrimitive.Portal data-slot="dialog-portal" {...props} />;
}

export function UiDialogClose(props: ComponentProps<typeof DialogPrimitive.Close>) {
  return <DialogPrimitive.Close data-slot="dialog-close" {...props} />;
}

// Open backdrops, counted so that a dialog opened over another keeps the mark until both close.
let openBackdrops = 0;

/**
 * Marks the document with `data-dialog-open` while a dialog's backdrop is shown, so styles under
 * the backdrop (the bars' backdrop blur) can rest; set before the first paint of the dialog.
 */
function useDialogOpenMark() {
  useLayoutEffect(() => {
    openBackdrops += 1;
    document.documentElement.setAttribute('data-dialog-open', '');
    return () => {
      openBackdrops -= 1;
      if (openBackdrops === 0) document.documentElement.removeAttribute('data-dialog-open');
    };
  }, []);
}

export function UiDialogOverlay({ className, ...props }: ComponentProps<typeof DialogPrimitive.Overlay>) {
  useDialogOpenMark();
  return (
    <DialogPrimitive.Overlay
      data-slot="dialog-overlay"
      className={mergeClasses('fixed inset-0 z-50 bg-black/60', className)}
      {...props}
    />
  );
}

export type UiDialogContentProps = ComponentProps<typeof DialogPrimitive.Content>;

export function UiDialogContent({ className, children, ...props }: UiDialogContentProps) {
  return (
    <UiDialogPortal>
      <UiDialogOverlay />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        className={mergeClasses(
          'fixed top-1/2 left-1/2 z-50 grid max-h-[calc(100%-2rem)] grid-cols-[minmax(0,1fr)] w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 overflow-y-auto rounded-lg border border-border/60 bg-background/95 p-6 shadow-lg backdrop-blur-xl outline-none',
          // The footer brings its own bottom padding, and a field focused by the keyboard scrolls clear of it.
          'has-[[data-slot=dialog-footer]]:pb-0 has-[[data-slot=dialog-footer]]:scroll-pb-20',
          className,
        )}
        {...props}
      >
        {children}
        <DialogPrimitive.Close
          data-slot="dialog-close"
          className="absolute top-4 right-4 rounded-sm opacity-70 transition-opacity outline-none hover:opacity-100 focus-visible:ring-1 focus-visible:ring-ring disabled:pointer-events-none [&_svg]:size-4"
        >
          <XIcon aria-hidden="true" />
          <span className="sr-only">Закрыть</span>
        </DialogPrimitive.Close>
      </DialogPrimitive.Content>
    </UiDialogPortal>
  );
}

export function UiDialogHeader({ className, ...props }: ComponentProps<'div'>) {
  return (
    <div
      data-slot="dialog-header"
      className={mergeClasses('flex flex-col gap-1.5 text-left', className)}
      {...props}
    />
  );
}

/**
 * The dialog's buttons: they stick to the bottom of the panel's visible area while a long form
 * scrolls under them, so "Отмена" and the save button never leave the window.
 */
export function UiDialogFooter({ className, ...props }: ComponentProps<'div'>) {
  return (
    <div
      data-slot="dialog-footer"
      className={mergeClasses(
        'sticky bottom-0 z-10 -mt-4 flex flex-col-reverse gap-2 dialog-footer-surface pt-4 pb-6 sm:flex-row sm:justify-end',
        className,
      )}
      {...props}
    />
  );
}

export function UiDialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return (
    <DialogPrimitive.Title
      data-slot="dialog-title"
      className={mergeClasses('text-lg leading-none font-semibold tracking-tight', className)}
      {...props}
    />
  );
}

export function UiDialogDescription({ className, ...props }: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      data-slot="dialog-description"
      className={mergeClasses('text-sm text-muted-foreground', className)}
      {...props}
    />
  );
}
