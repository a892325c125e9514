import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { toastError } from '../../kit/toast';
import { okValues, useEditForm } from '../../kit/use-edit-form';
import { withToast } from '../../kit/with-toast';
import { insertCatalogItem, updateCatalogItem, useCatalogDatabase, useCatalogItem } from '../../../data/catalog';
import { EMPTY_CATALOG_FORM, catalogFormFromRow, catalogFormValues } from './catalog-form';

export type CatalogItemDialogProps = {
  itemId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export function CatalogItemDialog({ itemId, open, onOpenChange }: CatalogItemDialogProps) {
  const db = useCatalogDatabase();
  const { item, isLoading } = useCatalogItem(itemId);
  const { form, set, filled, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: itemId,
    open,
    row: item,
    isLoading,
    fromRow: catalogFormFromRow,
    empty: () => EMPTY_CATALOG_FORM,
  });
  const canSave = !saving && !loading && !vanished && form.name.trim() !== '';

  const handleSave = () =>
    runSave(async () => {
      if (!canSave) return;
      const result = catalogFormValues(form, filled);
      if (!result.ok) {
        toastError(result.message);
        return;
      }
      if (itemId === null) {
        const written = await withToast(() => insertCatalogItem(db, crypto.randomUUID(), result.values, new Date().toISOString()), {
          success: 'Позиция добавлена',
        });
        if (written !== null) onOpenChange(false);
        return;
      }
      const patch = changes(okValues(catalogFormValues), result.values);
      const written = await withToast(() => updateCatalogItem(db, itemId, patch), { success: 'Сохранено' });
      if (written !== null) onOpenChange(false);
    });

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="catalog-item-dialog" className="max-w-md">
        <UiDialogHeader>
          <UiDialogTitle>{itemId === null ? 'Новая позиция' : 'Позиция каталога'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Позиция удалена на другом устройстве: сохранить изменения нельзя.' : 'Название, артикул, единица и цена'}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={3} />
        ) : (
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
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton disabled={!canSave} onClick={() => void handleSave()}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
