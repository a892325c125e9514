import { useMemo, useRef, useState } from 'react';
import { Building2 } from 'lucide-react';
import { useCompaniesList, type CompanyListRow } from '../../../data/companies';
import { useRecordDatabase } from '../../../data/leads';
import { CsvExchangeButtons } from '../../csv/csv-exchange-buttons';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { DealEditDialog } from '../../kit/deals/deal-edit-dialog';
import { EmptyState } from '../../kit/empty-state';
import { UiInput } from '../../kit/input';
import { useSelection } from '../../kit/list/use-selection';
import { WindowedTable } from '../../kit/list/windowed-table';
import { SearchInput } from '../../kit/search-input';
import { UiSkeleton } from '../../kit/skeleton';
import { UiTableHead, UiTableHeader, UiTableRow } from '../../kit/table';
import { useOpenRequest, type OpenRequest } from '../../kit/use-open-request';
import { addCompany, bulkDeleteSelectedCompanies, deleteOneCompany, importCompanies } from './company-actions';
import { COMPANIES_CSV_FILE, COMPANY_EXPORT_COLUMNS, COMPANY_IMPORT_FIELDS } from './company-csv';
import { CompanyEditDialog } from './company-edit-dialog';
import { COMPANY_COLUMNS, CompanyRow } from './company-row';
import { SelectionBar } from '../../kit/list/selection-bar';
import { filterCompanies } from './company-values';

export type CompaniesScreenProps = {
  onNavigate?: (tab: string, id?: string | null) => void;
  openTarget?: OpenRequest | null;
};

const companyKey = (company: CompanyListRow) => company.id;
const ROW_ESTIMATE_PX = 49;

export function CompaniesScreen({ onNavigate, openTarget = null }: CompaniesScreenProps) {
  const db = useRecordDatabase();
  const { companies, isLoading } = useCompaniesList();
  const [name, setName] = useState('');
  const [adding, setAdding] = useState(false);
  const addingRef = useRef(false);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [dealCompanyId, setDealCompanyId] = useState<string | null>(null);

  const visible = useMemo(() => filterCompanies(companies, search), [companies, search]);
  const visibleIds = useMemo(() => visible.map((company) => company.id), [visible]);
  const presentIds = useMemo(() => companies.map((company) => company.id), [companies]);
  const selection = useSelection(visibleIds, presentIds);
  const pinned = useMemo(() => [expandedId], [expandedId]);

  useOpenRequest(openTarget, 'Company', 'Компания не найдена', setExpandedId);

  const handleAdd = async () => {
    if (addingRef.current || name.trim() === '') return;
    addingRef.current = true;
    setAdding(true);
    if (await addCompany(db, name)) setName('');
    addingRef.current = false;
    setAdding(false);
  };

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    if (expandedId && selection.isSelected(expandedId)) setExpandedId(null);
    await bulkDeleteSelectedCompanies(db, ids);
    selection.clear();
  };

  const handleDelete = async () => {
    if (!deleteId) return;
    if (deleteId === expandedId) setExpandedId(null);
    await deleteOneCompany(db, deleteId);
  };

  const renderRow = (company: CompanyListRow) => (
    <CompanyRow
      key={company.id}
      row={company}
      selected={selection.isSelected(company.id)}
      expanded={company.id === expandedId}
      onNavigate={onNavigate}
      onToggleSelected={selection.toggle}
      onExpand={setExpandedId}
      onCreateDeal={setDealCompanyId}
      onEdit={setEditId}
      onDelete={setDeleteId}
    />
  );

  return (
    <section data-screen="companies" data-open-id={openTarget?.id} data-open-n={openTarget?.n} aria-label="Компании" className="@container mx-auto grid w-full max-w-4xl gap-3">
      <div data-slot="company-add" className="flex gap-2">
        <UiInput
          value={name}
          placeholder="Новая компания…"
          aria-label="Новая компания…"
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
              event.preventDefault();
              void handleAdd();
            }
          }}
        />
        <UiButton onClick={() => void handleAdd()} disabled={adding || name.trim() === ''}>
          Добавить
        </UiButton>
        <CsvExchangeButtons
          onImport={() => setImportOpen(true)}
          canExport={visible.length > 0}
          onExport={() => exportCsv(COMPANIES_CSV_FILE, COMPANY_EXPORT_COLUMNS, visible)}
        />
      </div>
      {!isLoading && companies.length > 0 && <SearchInput value={search} placeholder="Поиск компаний…" onChange={setSearch} />}
      {isLoading ? (
        <div data-slot="company-skeleton" className="grid gap-2">
          <UiSkeleton className="h-10" />
          <UiSkeleton className="h-10" />
          <UiSkeleton className="h-10" />
        </div>
      ) : companies.length === 0 ? (
        <EmptyState icon={Building2} title="Компаний пока нет" hint="Добавьте первую компанию в поле выше." />
      ) : visible.length === 0 ? (
        <EmptyState icon={Building2} title="Ничего не найдено" />
      ) : (
        <>
          {selection.size > 0 && (
            <SelectionBar
              size={selection.size}
              onExport={() => exportCsv(COMPANIES_CSV_FILE, COMPANY_EXPORT_COLUMNS, visible.filter((company) => selection.isSelected(company.id)))}
              onDelete={() => void handleBulkDelete()}
              onClear={selection.clear}
            />
          )}
          <div className="glass-card rounded-lg">
            <WindowedTable
              items={visible}
              keyOf={companyKey}
              keyAttribute="data-company-id"
              estimate={ROW_ESTIMATE_PX}
              columns={COMPANY_COLUMNS}
              pinned={pinned}
              renderItem={renderRow}
              header={
                <UiTableHeader>
                  <UiTableRow>
                    <UiTableHead className="w-8">
                      <input type="checkbox" aria-label="Выбрать все" checked={selection.allVisible} onChange={selection.toggleAllVisible} />
                    </UiTableHead>
                    <UiTableHead>Название</UiTableHead>
                    <UiTableHead className="hidden sm:table-cell">Отрасль</UiTableHead>
                    <UiTableHead className="hidden lg:table-cell">Телефон</UiTableHead>
                    <UiTableHead className="hidden lg:table-cell">Сайт</UiTableHead>
                    <UiTableHead className="hidden md:table-cell">Контакты</UiTableHead>
                    <UiTableHead />
                  </UiTableRow>
                </UiTableHeader>
              }
            />
          </div>
        </>
      )}
      {dealCompanyId !== null && (
        <DealEditDialog open initialCompanyId={dealCompanyId} onOpenChange={(open) => !open && setDealCompanyId(null)} />
      )}
      <CompanyEditDialog companyId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить компанию?"
        description="Контакты компании останутся, но потеряют привязку. Действие необратимо."
        onConfirm={handleDelete}
      />
      <CsvImportDialog
        open={importOpen}
        onOpenChange={setImportOpen}
        title="Импорт компаний из CSV"
        fields={COMPANY_IMPORT_FIELDS}
        onImport={(records, onProgress) => importCompanies(db, records, onProgress)}
      />
    </section>
  );
}
