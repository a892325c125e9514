import { useMemo, useRef, useState } from 'react';
import { Package, Plus, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';
import { formatMoney } from '../../kit/money';
import { namedOptions } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { toastError } from '../../kit/toast';
import { invoiceLineSum } from '../../../shared/invoice-values';
import type { CatalogOption, InvoiceItemPatch, InvoiceItemRow } from '../../../data/records/invoices';
import { plainNumberText } from '../../kit/plain-number';
import { readPrice, readQuantity } from './invoice-actions';

export type InvoiceItemsBlockProps = {
  items: InvoiceItemRow[];
  catalog: CatalogOption[];
  total: number;
  onAdd: (name: string, price: number) => Promise<boolean>;
  onPatch: (id: string, patch: InvoiceItemPatch) => void;
  onDelete: (id: string) => void;
};

export function InvoiceItemsBlock({ items, catalog, total, onAdd, onPatch, onDelete }: InvoiceItemsBlockProps) {
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  // The picker's value stays empty: a choice adds a line, and the placeholder shows again.
  const catalogOptions = useMemo(() => namedOptions(catalog, ''), [catalog]);
  const [busy, setBusy] = useState(false);
  // Set at once, so a second click before the next render adds nothing.
  const running = useRef(false);

  const add = async (lineName: string, linePrice: number): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    try {
      return await onAdd(lineName, linePrice);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const handleAdd = async () => {
    const trimmed = name.trim();
    if (trimmed === '' || running.current) return;
    const read = readPrice(price);
    if (!read.ok) {
      toastError(read.message);
      return;
    }
    if (await add(trimmed, read.price)) {
      setName('');
      setPrice('');
    }
  };

  const handleCatalog = (id: string) => {
    const entry = catalog.find((option) => option.id === id);
    if (entry) void add(entry.name ?? '', entry.price ?? 0);
  };

  return (
    <div data-slot="invoice-items" className="glass-card grid gap-3 rounded-lg p-4">
      <div className="flex items-center gap-2 text-sm font-semibold">
        <Package className="size-4 text-muted-foreground" aria-hidden="true" />
        Позиции
        <span data-slot="invoice-total" className="ml-auto tabular-nums">
          {formatMoney(total, 'RUB')}
        </span>
      </div>
      {items.length === 0 ? (
        <p className="text-sm text-muted-foreground">Позиций пока нет.</p>
      ) : (
        <div className="grid gap-2">
          {items.map((item) => (
            <InvoiceLine key={item.id} item={item} onPatch={onPatch} onDelete={onDelete} />
          ))}
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2">
        <UiInput className="min-w-40 flex-1" placeholder="Название позиции" aria-label="Название позиции" value={name} onChange={(event) => setName(event.target.value)} />
        <UiInput className="w-28" inputMode="decimal" placeholder="Цена" aria-label="Цена" value={price} onChange={(event) => setPrice(event.target.value)} />
        <UiButton size="sm" aria-label="Добавить позицию" disabled={busy || name.trim() === ''} onClick={() => void handleAdd()}>
          <Plus />
        </UiButton>
        {catalog.length > 0 && (
          <UiRecordPicker
            className="w-48"
            // Wider than its trigger: a catalog entry is known by its whole name.
            popupClassName="w-96"
            aria-label="Из каталога"
            placeholder="Из каталога"
            value=""
            options={catalogOptions}
            onValueChange={handleCatalog}
            focusAfterChoice="page"
          />
        )}
      </div>
    </div>
  );
}

type InvoiceLineProps = {
  item: InvoiceItemRow;
  onPatch: (id: string, patch: InvoiceItemPatch) => void;
  onDelete: (id: string) => void;
};

type Filled = { text: string; value: number };

function InvoiceLine({ item, onPatch, onDelete }: InvoiceLineProps) {
  // What the user typed stays; a synced change of the row does not refill the fields.
  const [quantity, setQuantity] = useState(() => plainNumberText(item.quantity ?? 1));
  const [price, setPrice] = useState(() => plainNumberText(item.price ?? 0));
  // What each field was filled with or last saved. Leaving a field compares with it, not with the
  // row, so an untouched field never writes over a change that sync brought in.
  const filledQuantity = useRef<Filled>({ text: quantity, value: item.quantity ?? 1 });
  const filledPrice = useRef<Filled>({ text: price, value: item.price ?? 0 });

  const handleQuantityBlur = () => {
    if (quantity === filledQuantity.current.text) return;
    const read = readQuantity(quantity);
    if (!read.ok) {
      toastError(read.message);
      return;
    }
    if (read.quantity === filledQuantity.current.value) return;
    filledQuantity.current = { text: quantity, value: read.quantity };
    onPatch(item.id, { quantity: read.quantity });
  };

  const handlePriceBlur = () => {
    if (price === filledPrice.current.text) return;
    const read = readPrice(price);
    if (!read.ok) {
      toastError(read.message);
      return;
    }
    if (read.price === filledPrice.current.value) return;
    filledPrice.current = { text: price, value: read.price };
    onPatch(item.id, { price: read.price });
  };

  return (
    <div data-slot="invoice-line" className="flex items-center gap-2 text-sm">
      <span data-slot="invoice-line-name" className="min-w-0 flex-1 truncate">
        {item.name}
      </span>
      <UiInput className="w-16" inputMode="numeric" aria-label="Количество" value={quantity} onChange={(event) => setQuantity(event.target.value)} onBlur={handleQuantityBlur} />
      <UiInput className="w-28" inputMode="decimal" aria-label="Цена позиции" value={price} onChange={(event) => setPrice(event.target.value)} onBlur={handlePriceBlur} />
      <span data-slot="invoice-line-sum" className="w-28 text-right tabular-nums">
        {formatMoney(invoiceLineSum(item), 'RUB')}
      </span>
      <UiButton variant="ghost" size="icon" aria-label="Удалить позицию" title="Удалить позицию" onClick={() => onDelete(item.id)}>
        <Trash2 />
      </UiButton>
    </div>
  );
}
