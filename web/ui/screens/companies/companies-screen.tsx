import { useMemo, useRef, useState } from 'react';
import { Building2 } from 'lucide-react';
import { useCompaniesList, type CompanyListRow } from '../../../data/records/companies';
import { useRecordDatabase } from '../../../data/records/leads';
import { CsvExchangeButtons } from '../../csv/csv-exchange-buttons';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { DealEditDialog } from '../../kit/deals/deal-edit-dialog';
import { UiInput } from '../../kit/input';
import { ListScreen, type ListBulkActions, type ListEmptyTexts, type ListPlaceholder } from '../../kit/list/list-screen';
import { ListTable } from '../../kit/list/list-table';
import type { ListRowState } from '../../kit/list/row-state';
import { useSelection } from '../../kit/list/use-selection';
import { SearchInput } from '../../kit/search-input';
import { useOpenRequest, type OpenRequest } from '../../kit/use-open-request';
import { addCompany, bulkDeleteSelectedCompanies, deleteOneCompany, importCompanies } from './company-actions';
import { COMPANIES_CSV_FILE, COMPANY_EXPORT_COLUMNS, COMPANY_IMPORT_FIELDS } from './company-csv';
import { CompanyEditDialog } from './company-edit-dialog';
import { COMPANY_TABLE, CompanyRow } from './company-row';
import { filterCompanies } from './company-values';

export type CompaniesScreenProps = {
  onNavigate?: (tab: string, id?: string | null) => void;
  openTarget?: OpenRequest | null;
};

const exportCompanies = (rows: readonly CompanyListRow[]) => exportCsv(COMPANIES_CSV_FILE, COMPANY_EXPORT_COLUMNS, rows);
const COMPANY_PLACEHOLDER: ListPlaceholder = { slot: 'company-skeleton', className: 'h-10' };
const COMPANY_EMPTY: ListEmptyTexts = { icon: Building2, title: 'Компаний пока нет', hint: 'Добавьте первую компанию в поле выше.' };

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

  const bulk: ListBulkActions<CompanyListRow> = { selection, keyOf: COMPANY_TABLE.keyOf, onExport: exportCompanies, onDelete: handleBulkDelete };

  const renderRow = (company: CompanyListRow, state: ListRowState) => (
    <CompanyRow key={company.id} row={company} {...state} onNavigate={onNavigate} onCreateDeal={setDealCompanyId} onEdit={setEditId} onDelete={setDeleteId} />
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
          onExport={() => exportCompanies(visible)}
        />
      </div>
      {!isLoading && companies.length > 0 && <SearchInput value={search} placeholder="Поиск компаний…" onChange={setSearch} />}
      <ListScreen isLoading={isLoading} total={companies.length} rows={visible} placeholder={COMPANY_PLACEHOLDER} empty={COMPANY_EMPTY} bulk={bulk}>
        <ListTable {...COMPANY_TABLE} items={visible} selection={selection} expandedId={expandedId} onExpand={setExpandedId} renderRow={renderRow} />
      </ListScreen>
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
