import { useState } from 'react';
import { Package, Pencil, Plus, Trash2 } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { EmptyState } from '../../kit/empty-state';
import { formatMoney } from '../../kit/money';
import { canManageRole } from '../../kit/roles';
import { SearchInput } from '../../kit/search-input';
import { ListSkeleton } from '../../kit/list-skeleton';
import { UiTable, UiTableBody, UiTableCell, UiTableHead, UiTableHeader, UiTableRow } from '../../kit/table';
import { withToast } from '../../kit/with-toast';
import { deleteCatalogItem, useCatalogDatabase, useCatalogItems, type CatalogItemRow } from '../../../data/records/catalog';
import { useSession } from '../../../data/session/session-store';
import { CatalogItemDialog } from './catalog-item-dialog';

const EMPTY_HINT = 'Добавьте услуги и товары — они появятся в подборе позиций сметы.';

export function CatalogScreen() {
  const db = useCatalogDatabase();
  const { user } = useSession();
  const canManage = canManageRole(user?.role);
  const [search, setSearch] = useState('');
  const { items, isLoading } = useCatalogItems(search);
  const [editId, setEditId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<CatalogItemRow | null>(null);

  const handleDelete = async () => {
    if (!pendingDelete) return;
    await withToast(() => deleteCatalogItem(db, pendingDelete.id), { success: 'Позиция удалена' });
  };

  return (
    <section data-screen="catalog" aria-label="Каталог" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex gap-2">
        <SearchInput value={search} onChange={setSearch} placeholder="Поиск по названию или артикулу" />
        {canManage && (
          <UiButton onClick={() => setCreating(true)}>
            <Plus />
            Позиция
          </UiButton>
        )}
      </div>
      {isLoading ? (
        <ListSkeleton rowClassName="h-12" />
      ) : items.length === 0 ? (
        <EmptyState icon={Package} title={search !== '' ? 'Ничего не найдено' : 'Каталог пуст'} hint={EMPTY_HINT} />
      ) : (
        <div className="glass-card overflow-x-auto rounded-lg">
          <UiTable>
            <UiTableHeader>
              <UiTableRow>
                <UiTableHead>Название</UiTableHead>
                <UiTableHead>Артикул</UiTableHead>
                <UiTableHead>Ед.</UiTableHead>
                <UiTableHead className="text-right">Цена</UiTableHead>
                <UiTableHead className="text-right">В сметах</UiTableHead>
                {canManage && <UiTableHead className="w-20" />}
              </UiTableRow>
            </UiTableHeader>
            <UiTableBody>
              {items.map((item) => (
                <UiTableRow key={item.id} data-slot="catalog-row">
                  <UiTableCell>{item.name}</UiTableCell>
                  <UiTableCell data-slot="catalog-sku" className="whitespace-nowrap">{item.sku ?? '—'}</UiTableCell>
                  <UiTableCell>{item.unit ?? '—'}</UiTableCell>
                  <UiTableCell data-slot="catalog-price" className="text-right whitespace-nowrap tabular-nums">{formatMoney(item.price, 'RUB')}</UiTableCell>
                  <UiTableCell className="text-right tabular-nums">{item.usedInDeals}</UiTableCell>
                  {canManage && (
                    <UiTableCell className="text-right whitespace-nowrap">
                      <UiButton variant="ghost" size="icon" aria-label="Редактировать" title="Редактировать" onClick={() => setEditId(item.id)}>
                        <Pencil />
                      </UiButton>
                      <UiButton variant="ghost" size="icon" aria-label="Удалить" title="Удалить" onClick={() => setPendingDelete(item)}>
                        <Trash2 />
                      </UiButton>
                    </UiTableCell>
                  )}
                </UiTableRow>
              ))}
            </UiTableBody>
          </UiTable>
        </div>
      )}
      <CatalogItemDialog itemId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} />
      <CatalogItemDialog itemId={null} open={creating} onOpenChange={setCreating} />
      <ConfirmDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => !open && setPendingDelete(null)}
        title="Удалить позицию каталога?"
        description={
          (pendingDelete?.usedInDeals ?? 0) > 0
            ? 'Позиция используется в сметах: сами строки смет останутся, потеряется только ссылка на каталог.'
            : 'Действие необратимо.'
        }
        onConfirm={handleDelete}
      />
    </section>
  );
}
