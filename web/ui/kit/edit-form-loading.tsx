import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { mergeClasses } from './merge-classes';
import { UiSkeleton } from './skeleton';

export type EditFormLoadingProps = {
  /** Placeholder rows when the form cannot be measured. */
  rows?: number;
  /** The form as it will stand once filled: measured, never shown, so the dialog opens at its final size. */
  children?: ReactNode;
  /** Classes of the grid the fields stand in. */
  className?: string;
};

const BAR_PX = 36;
const GAP_PX = 12;

/** An edit dialog's fields while its record's row is still on its way: no values, nothing to type into. */
export function EditFormLoading({ rows = 4, children, className }: EditFormLoadingProps) {
  const form = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState<number | null>(children === undefined ? 0 : null);

  // Measured before the first paint: the unfilled form is replaced by its placeholders in the same frame.
  useLayoutEffect(() => {
    if (height === null) setHeight(form.current?.offsetHeight ?? 0);
  }, [height]);

  if (height === null) {
    return (
      <div ref={form} inert aria-hidden="true" className={mergeClasses('invisible', className)}>
        {children}
      </div>
    );
  }
  const count = height > 0 ? Math.max(1, Math.floor((height + GAP_PX) / (BAR_PX + GAP_PX))) : rows;
  return (
    <div
      data-slot="edit-form-loading"
      role="status"
      aria-busy="true"
      className="grid content-start gap-3 overflow-hidden"
      style={height > 0 ? { height } : undefined}
    >
      <span className="sr-only">Загрузка…</span>
      {Array.from({ length: count }, (_, index) => (
        <UiSkeleton key={index} className="h-9 w-full" />
      ))}
    </div>
  );
}
