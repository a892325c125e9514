import { useRef, useState } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { insertCatalogItem, updateCatalogItem, useCatalogDatabase, useCatalogItem } from '../../../data/catalog';
import { EMPTY_CATALOG_FORM, catalogFormFromRow, catalogFormValues, type CatalogForm } from './catalog-form';

export type CatalogItemDialogProps = {
  itemId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

type FillKey = { itemId: string | null; open: boolean; filled: boolean };

export function CatalogItemDialog({ itemId, open, onOpenChange }: CatalogItemDialogProps) {
  const db = useCatalogDatabase();
  const { item } = useCatalogItem(itemId);
  const [form, setForm] = useState<CatalogForm>(EMPTY_CATALOG_FORM);
  const [fillKey, setFillKey] = useState<FillKey>({ itemId: null, open: false, filled: false });
  const busy = useRef(false);

  // Filled on opening, on a new id and on the row's first arrival; never again while open.
  if (fillKey.itemId !== itemId || fillKey.open !== open || (!fillKey.filled && item)) {
    setFillKey({ itemId, open, filled: item !== null });
    setForm(itemId === null ? EMPTY_CATALOG_FORM : catalogFormFromRow(item));
  }

  const set = (change: Partial<CatalogForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (form.name.trim() === '' || busy.current) return;
    const result = catalogFormValues(form);
    if (!result.ok) {
      toastError(result.message);
      return;
    }
    busy.current = true;
    const written =
      itemId === null
        ? await withToast(() => insertCatalogItem(db, crypto.randomUUID(), result.values, new Date().toISOString()), {
            success: 'Позиция добавлена',
          })
        : await withToast(() => updateCatalogItem(db, itemId, result.values), { success: 'Сохранено' });
    busy.current = false;
    if (written !== null) onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="catalog-item-dialog" className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{itemId === null ? 'Новая позиция' : 'Позиция каталога'}</UiDialogTitle>
          <UiDialogDescription className="sr-only">Название, артикул, единица и цена</UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <FormField label="Название" htmlFor="ci-name">
            <UiInput id="ci-name" autoFocus value={form.name} onChange={(event) => set({ name: event.target.value })} />
          </FormField>
          <div className="grid grid-cols-2 gap-3">
            <FormField label="Артикул" htmlFor="ci-sku">
              <UiInput id="ci-sku" value={form.sku} onChange={(event) => set({ sku: event.target.value })} />
            </FormField>
            <FormField label="Единица" htmlFor="ci-unit">
              <UiInput id="ci-unit" placeholder="шт / час / проект" value={form.unit} onChange={(event) => set({ unit: event.target.value })} />
            </FormField>
          </div>
          <FormField label="Цена, ₽" htmlFor="ci-price">
            <UiInput id="ci-price" inputMode="decimal" value={form.price} onChange={(event) => set({ price: event.target.value })} />
          </FormField>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton disabled={form.name.trim() === ''} onClick={() => void handleSave()}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
