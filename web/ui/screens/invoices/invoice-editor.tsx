import { useMemo, useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { UiSkeleton } from '../../kit/skeleton';
import { invoiceStatusLabel, invoiceTotals } from '../../../shared/invoice-values';
import { useCompanyOptions } from '../../../data/records/companies';
import {
  useCatalogOptions,
  useInvoice,
  useInvoiceDatabase,
  useInvoiceItems,
  useInvoicePayments,
} from '../../../data/records/invoices';
import { addLine, deleteLine, patchLine, recordPayment, removePayment, saveInvoiceFields, saveInvoiceStatus } from './invoice-actions';
import { InvoiceFieldsCard } from './invoice-fields-card';
import { InvoiceItemsBlock } from './invoice-items-block';
import { InvoicePaymentsBlock } from './invoice-payments-block';

// Everything typed here belongs to one invoice: the screen mounts a new editor for every invoice id.
export type InvoiceEditorProps = { invoiceId: string; onBack: () => void };

export function InvoiceEditor({ invoiceId, onBack }: InvoiceEditorProps) {
  const db = useInvoiceDatabase();
  const { invoice, isLoading } = useInvoice(invoiceId);
  const { items } = useInvoiceItems(invoiceId);
  const { payments } = useInvoicePayments(invoiceId);
  const { companies, isLoading: companiesLoading } = useCompanyOptions();
  const { catalog } = useCatalogOptions();
  const [pendingLine, setPendingLine] = useState<string | null>(null);
  const { total, paid, left } = useMemo(() => invoiceTotals(items, payments), [items, payments]);

  if (!invoice) {
    return (
      <section data-screen="invoices" aria-label="Счета" className="mx-auto grid w-full max-w-3xl gap-3">
        <div>
          <UiButton variant="ghost" onClick={onBack}>
            <ArrowLeft />
            Назад
          </UiButton>
        </div>
        {isLoading ? <UiSkeleton className="h-40" /> : <p className="text-sm text-muted-foreground">Счёт не найден.</p>}
      </section>
    );
  }

  // The badge and the select show the stored status: a picked one stays until the next payment change.
  const status = invoice.status ?? 'DRAFT';

  return (
    <section data-screen="invoices" data-invoice-id={invoice.id} aria-label="Счета" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex items-center gap-2">
        <UiButton variant="ghost" data-slot="invoice-back" onClick={onBack}>
          <ArrowLeft />К списку
        </UiButton>
        <UiBadge variant="outline" data-slot="invoice-status-badge">
          {invoiceStatusLabel(status)}
        </UiBadge>
      </div>
      <InvoiceFieldsCard
        invoice={invoice}
        status={status}
        companies={companies}
        companiesLoading={companiesLoading}
        onSave={(fields) => void saveInvoiceFields(db, invoice.id, fields)}
        onStatus={(code) => void saveInvoiceStatus(db, invoice.id, code)}
      />
      <InvoiceItemsBlock
        items={items}
        catalog={catalog}
        total={total}
        onAdd={(name, price) => addLine(db, invoice.id, name, price)}
        onPatch={(id, patch) => void patchLine(db, id, patch)}
        onDelete={setPendingLine}
      />
      <InvoicePaymentsBlock
        payments={payments}
        total={total}
        paid={paid}
        left={left}
        onAdd={(amount, note) => recordPayment(db, invoice.id, amount, note)}
        onDelete={(id) => void removePayment(db, invoice.id, id)}
      />
      <ConfirmDialog
        open={pendingLine !== null}
        onOpenChange={(open) => !open && setPendingLine(null)}
        title="Удалить позицию?"
        description="Итог счёта пересчитается."
        confirmLabel="Удалить"
        onConfirm={() => pendingLine && deleteLine(db, pendingLine)}
      />
    </section>
  );
}
