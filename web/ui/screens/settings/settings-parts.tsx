import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

export type SectionCardProps = { icon: LucideIcon; title: string; children: ReactNode };

export function SectionCard({ icon: Icon, title, children }: SectionCardProps) {
  return (
    <section data-slot="section-card" aria-label={title} className="glass-card rounded-xl p-4">
      <h2 className="mb-3 flex items-center gap-2 text-sm font-semibold">
        <Icon className="size-4 text-muted-foreground" aria-hidden="true" />
        {title}
      </h2>
      {children}
    </section>
  );
}

export type InfoRowProps = { label: string; value: ReactNode };

export function InfoRow({ label, value }: InfoRowProps) {
  return (
    <div data-slot="info-row" className="flex items-center gap-4 py-1.5 text-sm">
      <span data-slot="info-label" className="text-muted-foreground">
        {label}
      </span>
      <span data-slot="info-value" className="ml-auto truncate text-right font-medium">
        {value}
      </span>
    </div>
  );
}
