import { useEffect, useRef, type CSSProperties } from 'react';
import { Toaster, type ToasterProps } from 'sonner';

export type UiToasterProps = ToasterProps;

const tokenColours = {
  '--normal-bg': 'var(--popover)',
  '--normal-text': 'var(--popover-foreground)',
  '--normal-border': 'var(--border)',
} as CSSProperties;

/** The attribute of a toast that lies under the pointer: it fades so the control beneath shows. */
export const UNDER_POINTER_ATTRIBUTE = 'data-under-pointer';

/** Marks the toasts of `host` that lie under the point, and unmarks the others. */
export function markToastsUnderPointer(host: ParentNode, point: { x: number; y: number } | null): void {
  for (const toast of host.querySelectorAll<HTMLElement>('[data-sonner-toast]')) {
    const box = toast.getBoundingClientRect();
    const under = point !== null && point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom;
    toast.toggleAttribute(UNDER_POINTER_ATTRIBUTE, under);
  }
}

/**
 * Toasts let the pointer through (index.css) to what lies under them, such as the button the user
 * pressed last, and fade while the pointer is over them: that button stays visible and pressable.
 * A toast that appears or slides under a resting pointer fades too.
 */
function useToastsClearOfPointer() {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    let point: { x: number; y: number } | null = null;
    const check = () => markToastsUnderPointer(element, point);
    const onMove = (event: PointerEvent) => {
      point = { x: event.clientX, y: event.clientY };
      check();
    };
    const onLeave = () => {
      point = null;
      check();
    };
    const observer = new MutationObserver(check);
    observer.observe(element, { childList: true, subtree: true, attributeFilter: ['style', 'data-mounted', 'data-visible', 'data-front'] });
    window.addEventListener('pointermove', onMove, { passive: true });
    window.addEventListener('pointerdown', onMove, { passive: true });
    document.documentElement.addEventListener('pointerleave', onLeave);
    element.addEventListener('transitionend', check);
    return () => {
      observer.disconnect();
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerdown', onMove);
      document.documentElement.removeEventListener('pointerleave', onLeave);
      element.removeEventListener('transitionend', check);
    };
  }, []);
  return host;
}

/** The toast host in the theme's popup colours; the caller passes the current theme and placement. */
export function UiToaster({ style, ...props }: UiToasterProps) {
  const host = useToastsClearOfPointer();
  return (
    <div ref={host} data-slot="toaster-host" className="contents">
      <Toaster data-slot="toaster" style={{ ...tokenColours, ...style }} {...props} />
    </div>
  );
}
