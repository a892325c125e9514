import { useLayoutEffect, useState, type ComponentProps, type MouseEvent, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { mergeClasses } from './merge-classes';

export type AnchoredPopupProps = ComponentProps<'div'> & {
  /** The control the popup opens from: it hangs under it, right edges aligned. */
  anchor: RefObject<HTMLElement | null>;
  onClose: () => void;
};

type Place = { top: number; right: number };

const GAP_PX = 4;

function placeUnder(anchor: HTMLElement | null): Place | null {
  const rect = anchor?.getBoundingClientRect();
  return rect ? { top: rect.bottom + GAP_PX, right: document.documentElement.clientWidth - rect.right } : null;
}

/**
 * A drop-down panel drawn over the whole page, with a transparent layer below it that covers the
 * window: a click on the layer closes the panel and goes no further. Both live at the end of the
 * document, so no header, card or row around the anchor can clip them or draw above them.
 */
export function AnchoredPopup({ anchor, onClose, className, style, children, ...props }: AnchoredPopupProps) {
  const [place, setPlace] = useState<Place | null>(null);

  useLayoutEffect(() => {
    const update = () => setPlace(placeUnder(anchor.current));
    update();
    const handleKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener('resize', update);
    window.addEventListener('keydown', handleKey);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('keydown', handleKey);
    };
  }, [anchor, onClose]);

  const handleLayer = (event: MouseEvent) => {
    event.preventDefault();
    onClose();
  };

  return createPortal(
    // Clicks inside stay inside: the portal's events would otherwise bubble to the anchor's row or card.
    <div data-slot="popup-root" className="contents" onClick={(event) => event.stopPropagation()} onPointerDown={(event) => event.stopPropagation()}>
      <div data-slot="popup-layer" aria-hidden className="fixed inset-0 z-40" onClick={handleLayer} />
      <div
        data-slot="popup"
        style={{ position: 'fixed', top: place?.top ?? 0, right: place?.right ?? 0, visibility: place ? undefined : 'hidden', ...style }}
        className={mergeClasses('z-50', className)}
        {...props}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}
