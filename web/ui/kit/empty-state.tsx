import type { ComponentProps, ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { mergeClasses } from './merge-classes';

export type EmptyStateProps = Omit<ComponentProps<'div'>, 'title'> & {
  icon: LucideIcon;
  title: ReactNode;
  hint?: ReactNode;
};

export function EmptyState({ icon: Icon, title, hint, className, ...props }: EmptyStateProps) {
  return (
    <div
      data-slot="empty-state"
      className={mergeClasses(
        'flex flex-col items-center justify-center gap-2 rounded-lg border border-dashed border-border/70 px-6 py-14 text-center',
        className,
      )}
      {...props}
    >
      <Icon className="size-8 text-muted-foreground/60" aria-hidden="true" />
      <div data-slot="empty-state-title" className="text-sm font-medium">
        {title}
      </div>
      {hint !== undefined && hint !== null && hint !== '' && (
        <div data-slot="empty-state-hint" className="max-w-80 text-xs text-muted-foreground">
          {hint}
        </div>
      )}
    </div>
  );
}
