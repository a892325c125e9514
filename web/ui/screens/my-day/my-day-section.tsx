import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { UiBadge } from '../../kit/badge';

export type MyDaySectionProps = { icon: LucideIcon; title: string; count: number; children: ReactNode };

export function MyDaySection({ icon: Icon, title, count, children }: MyDaySectionProps) {
  return (
    <section aria-label={title} className="rounded-lg border bg-card p-4">
      <h2 className="mb-3 flex items-center gap-2 text-sm font-semibold">
        <Icon className="size-4" aria-hidden="true" />
        {title}
        {count > 0 && (
          <UiBadge variant="outline" data-slot="count">
            {count}
          </UiBadge>
        )}
      </h2>
      <ul className="flex flex-col">{children}</ul>
    </section>
  );
}
