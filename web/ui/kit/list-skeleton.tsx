import { UiSkeleton } from './skeleton';
import { mergeClasses } from './merge-classes';

export type ListSkeletonProps = { rows?: number; rowClassName?: string; className?: string; 'data-slot'?: string };

/** Placeholder bars of a list until its first result arrives. */
export function ListSkeleton({ rows = 3, rowClassName = 'h-12', className, 'data-slot': slot = 'list-skeleton' }: ListSkeletonProps) {
  return (
    <div data-slot={slot} className={mergeClasses('grid gap-2', className)}>
      {Array.from({ length: rows }, (_, index) => (
        <UiSkeleton key={index} className={rowClassName} />
      ))}
    </div>
  );
}
