import { useRef, useState } from 'react';
import { Plus, Trash2, Wallet } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { formatMoney } from '../../kit/money';
import { toastError } from '../../kit/toast';
import type { InvoicePaymentRow } from '../../../data/records/invoices';
import { readPaymentAmount } from './invoice-actions';
import { formatInvoiceDate } from './invoice-format';

export type InvoicePaymentsBlockProps = {
  payments: InvoicePaymentRow[];
  total: number;
  paid: number;
  left: number;
  onAdd: (amount: number, note: string) => Promise<boolean>;
  onDelete: (id: string) => void;
};

export function InvoicePaymentsBlock({ payments, total, paid, left, onAdd, onDelete }: InvoicePaymentsBlockProps) {
  const [amount, setAmount] = useState('');
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
  // Set at once, so a second click before the next render is ignored.
  const running = useRef(false);

  const handleAdd = async () => {
    if (running.current) return;
    const read = readPaymentAmount(amount, left);
    if (!read.ok) {
      if (read.message) toastError(read.message);
      return;
    }
    running.current = true;
    setBusy(true);
    if (await onAdd(read.amount, note)) {
      setAmount('');
      setNote('');
    }
    running.current = false;
    setBusy(false);
  };

  const settled = left === 0 && total > 0;

  return (
    <div data-slot="invoice-payments" className="glass-card grid gap-3 rounded-lg p-4">
      <div className="flex items-center gap-2 text-sm font-semibold">
        <Wallet className="size-4 text-muted-foreground" aria-hidden="true" />
        Оплаты
        <span data-slot="invoice-paid" className="ml-auto tabular-nums">
          <span className={mergeClasses(settled && 'text-emerald-500')}>{formatMoney(paid, 'RUB')}</span>
          <span className="font-normal text-muted-foreground"> из {formatMoney(total, 'RUB')}</span>
        </span>
      </div>
      {payments.length === 0 ? (
        <p className="text-sm text-muted-foreground">Оплат пока нет.</p>
      ) : (
        <div className="grid gap-1">
          {payments.map((payment) => (
            <div key={payment.id} data-slot="invoice-payment" className="flex items-center gap-2 text-sm">
              <span className="w-28 tabular-nums">{formatMoney(payment.amount, 'RUB')}</span>
              <span className="min-w-0 flex-1 truncate text-muted-foreground">
                {formatInvoiceDate(payment.paidAt)}
                {payment.note ? ` · ${payment.note}` : ''}
              </span>
              <UiButton variant="ghost" size="icon" aria-label="Удалить оплату" title="Удалить оплату" onClick={() => onDelete(payment.id)}>
                <Trash2 />
              </UiButton>
            </div>
          ))}
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2">
        <UiInput
          className="w-32"
          inputMode="decimal"
          aria-label="Сумма оплаты"
          placeholder={left > 0 ? String(Math.round(left)) : 'Сумма'}
          value={amount}
          onChange={(event) => setAmount(event.target.value)}
        />
        <UiInput className="min-w-40 flex-1" placeholder="Комментарий" aria-label="Комментарий" value={note} onChange={(event) => setNote(event.target.value)} />
        <UiButton size="sm" data-slot="invoice-pay" disabled={total === 0 || busy} onClick={() => void handleAdd()}>
          <Plus />
          Оплата
        </UiButton>
      </div>
    </div>
  );
}
