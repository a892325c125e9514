import { memo, type ReactNode } from 'react';
import { ChevronRight, Plus, Receipt } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { useWindowedList } from '../../kit/list/use-windowed-list';
import { EmptyState } from '../../kit/empty-state';
import { mergeClasses } from '../../kit/merge-classes';
import { formatMoney } from '../../kit/money';
import { SearchInput } from '../../kit/search-input';
import { ListSkeleton } from '../../kit/list-skeleton';
import { displayInvoiceStatus, invoiceStatusClass, invoiceStatusLabel, toKopecks } from '../../../shared/invoice-values';
import type { InvoiceListRow } from '../../../data/records/invoices';
import { formatInvoiceDate } from './invoice-format';

export type InvoiceListProps = {
  invoices: InvoiceListRow[];
  isLoading: boolean;
  search: string;
  nowIso: string;
  creating: boolean;
  onSearch: (search: string) => void;
  onCreate: () => void;
  onOpen: (id: string) => void;
};

export function InvoiceList({ invoices, isLoading, search, nowIso, creating, onSearch, onCreate, onOpen }: InvoiceListProps) {
  return (
    <section data-screen="invoices" aria-label="Счета" className="mx-auto grid w-full max-w-4xl gap-3">
      <div className="flex gap-2">
        <SearchInput value={search} onChange={onSearch} placeholder="Поиск по номеру" />
        <UiButton size="sm" className="h-9" disabled={creating} onClick={onCreate}>
          <Plus />
          Счёт
        </UiButton>
      </div>
      {isLoading ? (
        <ListSkeleton rowClassName="h-14" />
      ) : invoices.length === 0 ? (
        <EmptyState
          icon={Receipt}
          title={search !== '' ? 'Ничего не найдено' : 'Счетов пока нет'}
          hint="Создайте счёт, добавьте позиции и отметьте оплату."
        />
      ) : (
        <InvoiceRows invoices={invoices} nowIso={nowIso} onOpen={onOpen} />
      )}
    </section>
  );
}

const invoiceKey = (invoice: InvoiceListRow) => invoice.id;
// A row with its two lines of text, before any row is measured.
const ROW_ESTIMATE_PX = 66;

type InvoiceRowsProps = { invoices: InvoiceListRow[]; nowIso: string; onOpen: (id: string) => void };

// Windowed: thousands of invoices draw only the rows around the view.
function InvoiceRows({ invoices, nowIso, onOpen }: InvoiceRowsProps) {
  const { listRef, parts } = useWindowedList(invoices, { keyOf: invoiceKey, keyAttribute: 'data-invoice-row', estimate: ROW_ESTIMATE_PX });
  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(<div key={`gap-${part.start}`} aria-hidden="true" style={{ height: part.height }} />);
      continue;
    }
    for (const invoice of invoices.slice(part.start, part.end)) {
      drawn.push(<InvoiceListItem key={invoice.id} invoice={invoice} nowIso={nowIso} onOpen={onOpen} />);
    }
  }
  return (
    <div ref={listRef} className="flex flex-col gap-2">
      {drawn}
    </div>
  );
}

type InvoiceListItemProps = { invoice: InvoiceListRow; nowIso: string; onOpen: (id: string) => void };

const InvoiceListItem = memo(function InvoiceListItem({ invoice, nowIso, onOpen }: InvoiceListItemProps) {
  const status = displayInvoiceStatus(invoice, nowIso);
  const partlyPaid = toKopecks(invoice.paid) > 0 && toKopecks(invoice.paid) < toKopecks(invoice.total);
  return (
    <button
      type="button"
      data-slot="invoice-row"
      data-invoice-row={invoice.id}
      onClick={() => onOpen(invoice.id)}
      className="glass-card flex w-full items-center gap-3 rounded-lg px-4 py-3 text-left transition-colors hover:bg-accent/50"
    >
      <Receipt className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
      <span className="min-w-0 flex-1">
        <span data-slot="invoice-number" className="block truncate font-medium">
          {invoice.number}
        </span>
        <span data-slot="invoice-sub" className="block truncate text-xs text-muted-foreground">
          {invoice.companyName ?? 'Без компании'} · выставлен {formatInvoiceDate(invoice.issueDate)}
          {invoice.dueDate ? ` · срок ${formatInvoiceDate(invoice.dueDate)}` : ''}
        </span>
      </span>
      <span className="text-right">
        <span data-slot="invoice-row-total" className="block font-medium tabular-nums">
          {formatMoney(invoice.total, 'RUB')}
        </span>
        <span data-slot="invoice-row-status" className="block text-xs">
          <span className={mergeClasses(invoiceStatusClass(status))}>{invoiceStatusLabel(status)}</span>
          {partlyPaid && <span className="text-muted-foreground"> · {formatMoney(invoice.paid, 'RUB')}</span>}
        </span>
      </span>
      <ChevronRight className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
    </button>
  );
});
