import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { useEditForm } from '../../kit/use-edit-form';
import { insertCatalogItem, updateCatalogItem, useCatalogDatabase, useCatalogItem } from '../../../data/records/catalog';
import { CATALOG_FORM_SOURCES, EMPTY_CATALOG_FORM, catalogFormFromRow, catalogFormValues } from './catalog-form';

export type CatalogItemDialogProps = {
  itemId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export function CatalogItemDialog({ itemId, open, onOpenChange }: CatalogItemDialogProps) {
  const db = useCatalogDatabase();
  const { item, isLoading } = useCatalogItem(itemId);
  const edit = useEditForm({
    recordId: itemId,
    open,
    row: item,
    isLoading,
    fromRow: catalogFormFromRow,
    empty: () => EMPTY_CATALOG_FORM,
  });
  const { form, set, checked } = edit;

  const handleSave = (): EditSave | null => {
    const read = checked(catalogFormValues, CATALOG_FORM_SOURCES);
    if (read === null) return null;
    if (itemId === null) {
      return { write: () => insertCatalogItem(db, crypto.randomUUID(), read.values, new Date().toISOString()), success: 'Позиция добавлена' };
    }
    return { write: () => updateCatalogItem(db, itemId, read.changed), success: 'Сохранено' };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="catalog-item-dialog"
      className="max-w-md"
      title={itemId === null ? 'Новая позиция' : 'Позиция каталога'}
      description="Название, артикул, единица и цена"
      vanishedNotice="Позиция удалена на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={3}
      canSave={form.name.trim() !== ''}
      onSave={handleSave}
      ctrlEnterSaves={false}
    >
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
    </EditDialog>
  );
}
