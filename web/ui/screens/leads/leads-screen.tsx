import { useCallback, useMemo, useState } from 'react';
import { Download, Inbox, Plus, Upload } from 'lucide-react';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { LeadEditDialog } from '../../kit/leads/lead-edit-dialog';
import { BulkSelect } from '../../kit/list/bulk-select';
import { ListScreen, type ListBulkActions, type ListEmptyTexts, type ListPlaceholder } from '../../kit/list/list-screen';
import { useSelection } from '../../kit/list/use-selection';
import { useOpenRequest, type OpenRequest } from '../../kit/use-open-request';
import { useLeadsList, useRecordDatabase, type LeadListRow } from '../../../data/records/leads';
import { LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import { bulkChangeLeadStatus, bulkDeleteSelectedLeads, changeLeadStatus, deleteOneLead, importLeads } from './lead-actions';
import { LEADS_CSV_FILE, LEAD_EXPORT_COLUMNS, LEAD_IMPORT_FIELDS } from './lead-csv';
import { LeadFilterBar } from './lead-filter-bar';
import { INITIAL_LEAD_FILTERS, campaignOptions, endUnofferedCampaign, filterLeads, type LeadFilters } from './lead-filters';
import { LeadList, leadKey } from './lead-list';
import { useLeadConversion } from './use-lead-conversion';

export type LeadsScreenProps = {
  onNavigate?: (tab: string, id?: string | null) => void;
  openTarget?: OpenRequest | null;
};

const exportLeads = (rows: readonly LeadListRow[]) => exportCsv(LEADS_CSV_FILE, LEAD_EXPORT_COLUMNS, rows);
const LEAD_PLACEHOLDER: ListPlaceholder = { slot: 'lead-skeleton', className: 'h-16' };
const LEAD_STATUS_OPTIONS = LEAD_STATUSES.map((code) => ({ value: code, label: LEAD_STATUS_LABELS[code] }));
const LEAD_EMPTY: ListEmptyTexts = { icon: Inbox, title: 'Лидов пока нет', hint: 'Добавьте лид вручную или дождитесь поступления из источников.' };

export function LeadsScreen({ onNavigate, openTarget = null }: LeadsScreenProps) {
  const db = useRecordDatabase();
  const { leads, isLoading } = useLeadsList();
  const [creating, setCreating] = useState(false);
  const [editId, setEditId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [chosen, setChosen] = useState<LeadFilters>(INITIAL_LEAD_FILTERS);
  const { converting, convert } = useLeadConversion(db);

  const campaigns = useMemo(() => campaignOptions(leads), [leads]);
  const filters = isLoading ? chosen : endUnofferedCampaign(chosen, campaigns);
  if (filters !== chosen) setChosen(filters);
  const visible = useMemo(() => filterLeads(leads, filters), [leads, filters]);
  const visibleIds = useMemo(() => visible.map((lead) => lead.id), [visible]);
  const presentIds = useMemo(() => leads.map((lead) => lead.id), [leads]);
  const selection = useSelection(visibleIds, presentIds);

  useOpenRequest(openTarget, 'Lead', 'Лид не найден', (id) => {
    setCreating(false);
    setEditId(id);
  });

  const handleBulkStatus = async (status: string) => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    await bulkChangeLeadStatus(db, ids, status);
    selection.clear();
  };

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    await bulkDeleteSelectedLeads(db, ids);
    selection.clear();
  };

  const handleStatusChange = useCallback((id: string, status: string) => void changeLeadStatus(db, id, status), [db]);
  const handleConvert = useCallback((id: string) => void convert(id), [convert]);
  const handleOpenDeal = useCallback((dealId: string) => onNavigate?.('deals', dealId), [onNavigate]);

  const bulk: ListBulkActions<LeadListRow> = {
    selection,
    keyOf: leadKey,
    onExport: exportLeads,
    onDelete: handleBulkDelete,
    controls: (
      <BulkSelect
        label="Сменить статус"
        placeholder="Сменить статус"
        options={LEAD_STATUS_OPTIONS}
        onChoose={(status) => void handleBulkStatus(status)}
        className="h-8 w-44"
      />
    ),
  };

  const dialogOpen = creating || editId !== null;

  return (
    <section data-screen="leads" data-open-id={openTarget?.id} data-open-n={openTarget?.n} aria-label="Лиды" className="mx-auto grid w-full max-w-3xl gap-3">
      {!isLoading && (
        <div data-slot="leads-header" className="flex flex-wrap items-center gap-2">
          <h2 className="mr-auto text-sm font-medium">Лидов: {leads.length}</h2>
          <UiButton variant="outline" onClick={() => setImportOpen(true)}>
            <Upload />
            Импорт
          </UiButton>
          <UiButton variant="outline" disabled={leads.length === 0} onClick={() => exportLeads(visible)}>
            <Download />
            Экспорт
          </UiButton>
          <UiButton
            onClick={() => {
              setEditId(null);
              setCreating(true);
            }}
          >
            <Plus />
            Новый лид
          </UiButton>
        </div>
      )}
      {!isLoading && leads.length > 0 && (
        <LeadFilterBar filters={filters} campaigns={campaigns} onChange={(change) => setChosen((current) => ({ ...current, ...change }))} />
      )}
      <ListScreen isLoading={isLoading} total={leads.length} rows={visible} placeholder={LEAD_PLACEHOLDER} empty={LEAD_EMPTY} bulk={bulk}>
        <label className="flex items-center gap-2 px-3 text-sm text-muted-foreground">
          <input type="checkbox" checked={selection.allVisible} onChange={selection.toggleAllVisible} />
          Выбрать все ({visible.length})
        </label>
        <LeadList
          leads={visible}
          selection={selection}
          converting={converting}
          canOpenDeal={onNavigate !== undefined}
          onStatusChange={handleStatusChange}
          onConvert={handleConvert}
          onOpenDeal={handleOpenDeal}
          onEdit={setEditId}
          onDelete={setDeleteId}
        />
      </ListScreen>
      <LeadEditDialog
        leadId={editId}
        open={dialogOpen}
        onOpenChange={(open) => {
          if (open) return;
          setCreating(false);
          setEditId(null);
        }}
      />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить лид?"
        description="Действие необратимо."
        onConfirm={() => (deleteId ? deleteOneLead(db, deleteId) : undefined)}
      />
      <CsvImportDialog
        open={importOpen}
        onOpenChange={setImportOpen}
        title="Импорт лидов из CSV"
        fields={LEAD_IMPORT_FIELDS}
        onImport={(records, onProgress) => importLeads(db, records, onProgress)}
      />
    </section>
  );
}
