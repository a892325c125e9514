import { useRef, useState } from 'react';
import { X } from 'lucide-react';
import { deleteDealItem, estimateTotal, insertDealItem, useDealItems } from '../../../data/records/deal-feed';
import { useDealDatabase } from '../../../data/records/deals';
import { UiButton } from '../button';
import { UiInput } from '../input';
import { formatMoney, formatWholeAmount } from '../money';
import { toastError } from '../toast';
import { withToast } from '../with-toast';
import { readEstimateLine } from './estimate-line-input';

export type DealEstimateBoxProps = { dealId: string; organizationId: string | null };

/** "Смета", and with lines " · итого " and the total, always in RUB. */
export function estimateHeading(items: Parameters<typeof estimateTotal>[0]): string {
  return items.length === 0 ? 'Смета' : `Смета · итого ${formatMoney(estimateTotal(items), 'RUB')}`;
}

export function DealEstimateBox({ dealId, organizationId }: DealEstimateBoxProps) {
  const db = useDealDatabase();
  const { items } = useDealItems(dealId);
  const [name, setName] = useState('');
  const [quantity, setQuantity] = useState('1');
  const [price, setPrice] = useState('');
  const busy = useRef(false);

  const handleAdd = async () => {
    const trimmed = name.trim();
    if (trimmed === '' || busy.current) return;
    const numbers = readEstimateLine(quantity, price);
    if (!numbers.ok) {
      toastError(numbers.message);
      return;
    }
    busy.current = true;
    const added = await withToast(
      insertDealItem(db, { id: crypto.randomUUID(), dealId, name: trimmed, quantity: numbers.quantity, price: numbers.price, organizationId }),
    );
    busy.current = false;
    if (added === null) return;
    // Only what was sent is cleared: a next line typed meanwhile stays.
    setName((current) => (current === name ? '' : current));
    setQuantity((current) => (current === quantity ? '1' : current));
    setPrice((current) => (current === price ? '' : current));
  };

  return (
    <section data-slot="deal-estimate" className="grid grid-cols-[minmax(0,1fr)] gap-2 rounded-md border p-2">
      <h4 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{estimateHeading(items)}</h4>
      {items.map((item) => (
        <div key={item.id} data-slot="deal-estimate-line" className="flex items-center gap-2 text-sm">
          <span className="min-w-0 flex-1 truncate">{item.name}</span>
          <span className="shrink-0 text-muted-foreground">
            {item.quantity ?? 1} × {formatWholeAmount(item.price)}
          </span>
          <UiButton variant="ghost" size="icon" className="size-6" aria-label="Удалить позицию" onClick={() => withToast(deleteDealItem(db, item.id))}>
            <X aria-hidden="true" />
          </UiButton>
        </div>
      ))}
      {/* The name takes a line of its own: beside the numbers it had one character left in a board column. */}
      <div className="flex flex-wrap items-center gap-1">
        <UiInput className="h-8 basis-full" placeholder="Позиция…" value={name} onChange={(event) => setName(event.target.value)} />
        <UiInput
          className="h-8 w-14 px-2"
          type="number"
          min={1}
          aria-label="Кол-во"
          value={quantity}
          onChange={(event) => setQuantity(event.target.value)}
        />
        <UiInput
          className="h-8 w-20 flex-1 px-2"
          inputMode="decimal"
          placeholder="Цена"
          aria-label="Цена"
          value={price}
          onChange={(event) => setPrice(event.target.value)}
        />
        <UiButton variant="outline" size="sm" disabled={name.trim() === ''} onClick={handleAdd}>
          +
        </UiButton>
      </div>
    </section>
  );
}
