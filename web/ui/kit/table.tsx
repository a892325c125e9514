import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

export function UiTable({ className, ...props }: ComponentProps<'table'>) {
  return (
    <div data-slot="table-container" className="relative w-full overflow-x-auto">
      <table data-slot="table" className={mergeClasses('w-full caption-bottom text-sm', className)} {...props} />
    </div>
  );
}

export function UiTableHeader({ className, ...props }: ComponentProps<'thead'>) {
  return <thead data-slot="table-header" className={mergeClasses('[&_tr]:border-b', className)} {...props} />;
}

export function UiTableBody({ className, ...props }: ComponentProps<'tbody'>) {
  return <tbody data-slot="table-body" className={mergeClasses('[&_tr:last-child]:border-0', className)} {...props} />;
}

export function UiTableRow({ className, ...props }: ComponentProps<'tr'>) {
  return (
    <tr
      data-slot="table-row"
      className={mergeClasses('border-b transition-colors hover:bg-muted/50 data-[state=selected]:bg-muted', className)}
      {...props}
    />
  );
}

export function UiTableHead({ className, ...props }: ComponentProps<'th'>) {
  return (
    <th
      data-slot="table-head"
      className={mergeClasses(
        'h-10 px-2 text-left align-middle font-medium whitespace-nowrap text-muted-foreground [&:has([role=checkbox])]:pr-0 [&:has(input[type=checkbox])]:pr-0',
        className,
      )}
      {...props}
    />
  );
}

export function UiTableCell({ className, ...props }: ComponentProps<'td'>) {
  return (
    <td
      data-slot="table-cell"
      className={mergeClasses('p-2 align-middle [&:has([role=checkbox])]:pr-0 [&:has(input[type=checkbox])]:pr-0', className)}
      {...props}
    />
  );
}
