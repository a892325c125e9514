import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

export type UiSkeletonProps = ComponentProps<'div'>;

export function UiSkeleton({ className, ...props }: UiSkeletonProps) {
  return <div data-slot="skeleton" className={mergeClasses('animate-pulse rounded-md bg-muted', className)} {...props} />;
}
