import type { ReactNode } from 'react';
import { ChevronRight, type LucideIcon } from 'lucide-react';
import { mergeClasses } from '../../kit/merge-classes';

export type DashboardCardProps = {
  icon: LucideIcon;
  iconClassName?: string;
  title: string;
  remark?: string;
  /** The heading becomes a button leading to the tab. */
  onOpen?: () => void;
  label: string;
  children: ReactNode;
};

// A titled card of the dashboard; its heading leads to the matching tab when it can.
export function DashboardCard({ icon: Icon, iconClassName, title, remark, onOpen, label, children }: DashboardCardProps) {
  const heading = (
    <>
      <Icon className={mergeClasses('size-4', iconClassName)} aria-hidden="true" />
      <span>{title}</span>
      {remark !== undefined && <span className="text-xs font-normal text-muted-foreground">{remark}</span>}
    </>
  );
  return (
    <section aria-label={label} data-card={label} className="rounded-lg border bg-card p-4">
      {onOpen ? (
        <button type="button" onClick={onOpen} className="mb-3 flex w-full items-center gap-2 text-left text-sm font-semibold hover:text-primary">
          {heading}
          <ChevronRight className="ml-auto size-4 text-muted-foreground" aria-hidden="true" />
        </button>
      ) : (
        <h2 className="mb-3 flex items-center gap-2 text-sm font-semibold">{heading}</h2>
      )}
      {children}
    </section>
  );
}

export type DashboardLineProps = { onOpen: () => void; title: string; children?: ReactNode; buttonTitle?: string };

// One entry of a card: the record's title as a button, its details at the right.
export function DashboardLine({ onOpen, title, children, buttonTitle }: DashboardLineProps) {
  return (
    <li className="flex min-w-0 items-center gap-2 py-1 text-sm">
      <button type="button" title={buttonTitle} onClick={onOpen} className="min-w-0 flex-1 truncate text-left hover:text-primary hover:underline">
        {title}
      </button>
      {children}
    </li>
  );
}
