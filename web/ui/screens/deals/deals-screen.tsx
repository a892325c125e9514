import { useMemo, useState } from 'react';
import { Handshake } from 'lucide-react';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { CustomFieldsDialog } from '../../kit/deals/custom-fields-dialog';
import { DealActivityDialog } from '../../kit/deals/deal-activity-dialog';
import { DealEditDialog } from '../../kit/deals/deal-edit-dialog';
import { StageColumnsDialog } from '../../kit/deals/stage-columns-dialog';
import { EmptyState } from '../../kit/empty-state';
import { useSelection } from '../../kit/list/use-selection';
import {
  firstStageOfType,
  useBoardDeals,
  useBoardStages,
  useDealDatabase,
  useDealProjects,
  useDefaultPipeline,
  type DealView,
} from '../../../data/records/deals';
import { useSession } from '../../../data/session/session-store';
import { DealBoardView } from './deal-board-view';
import { DEALS_CSV_FILE, DEAL_EXPORT_COLUMNS, DEAL_IMPORT_FIELDS, dealExportRows } from './deal-csv';
import { bulkDeleteSelected, bulkMoveSelected, deleteOneDeal, importDeals } from './deal-actions';
import {
  INITIAL_DEAL_FILTERS,
  chipCounts,
  endHiddenChips,
  filterDeals,
  shownChips,
  stageLookup,
  summaryText,
  viewColumns,
  type DealFilters,
} from './deal-rules';
import { DealSelectionBar } from './deal-selection-bar';
import { DealsToolbar } from './deals-toolbar';
import { useDealCardHandlers } from './use-deal-card-handlers';
import { useDealOpenTarget, useDealOpener, type OpenTarget } from './use-deal-open-target';
import { useNowMinute } from './use-now-minute';

export type DealsScreenProps = {
  onNavigate?: (tab: string, id?: string | null) => void;
  openTarget?: OpenTarget | null;
};

const NO_CHIPS = { overdue: false, stuck: false };

type Dialog = 'create' | 'fields' | 'columns' | 'activity' | 'import' | null;

export function DealsScreen({ onNavigate, openTarget = null }: DealsScreenProps) {
  const db = useDealDatabase();
  const [view, setView] = useState<DealView>('open');
  // The deals query is the board's big one: asked for first, it does not wait behind the small ones.
  const { deals, isLoading } = useBoardDeals(view);
  const { stages, isLoading: stagesLoading } = useBoardStages();
  const { pipeline } = useDefaultPipeline();
  const projects = useDealProjects();
  const { user } = useSession();
  const userId = typeof user?.id === 'string' && user.id !== '' ? user.id : null;
  const now = useNowMinute();

  const [filters, setFilters] = useState<DealFilters>(INITIAL_DEAL_FILTERS);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);

  const lookup = useMemo(() => stageLookup(stages), [stages]);
  const counts = useMemo(() => chipCounts(deals, lookup, now), [deals, lookup, now]);
  const chips = useMemo(() => (stages.length > 0 ? shownChips(view, counts) : NO_CHIPS), [stages.length, view, counts]);
  // A chip that is hidden (closed view, count down to 0) must not keep filtering the board with no
  // control left to switch it off, nor come back on when it shows again.
  const liveFilters = endHiddenChips(filters, chips);
  if (liveFilters !== filters) setFilters(liveFilters);
  const shown = useMemo(() => filterDeals(deals, liveFilters, lookup, userId, now), [deals, liveFilters, lookup, userId, now]);
  const columns = useMemo(() => viewColumns(stages, view), [stages, view]);
  const quickMoves = useMemo(
    () => ({
      won: firstStageOfType(stages, 'WON') !== null,
      lost: firstStageOfType(stages, 'LOST') !== null,
      open: firstStageOfType(stages, 'OPEN') !== null,
    }),
    [stages],
  );
  const shownIds = useMemo(() => shown.map((deal) => deal.id), [shown]);
  // The deals of the view: a deal of the other view is kept selected and counts again there.
  const presentIds = useMemo(() => deals.map((deal) => deal.id), [deals]);
  const selection = useSelection(shownIds, presentIds);

  const openDeal = useDealOpener((nextView, id) => {
    setView(nextView);
    setExpandedId(id);
  });
  useDealOpenTarget(openTarget, openDeal);

  const { handlers, handleDrop } = useDealCardHandlers({
    db,
    user,
    stages,
    onNavigate,
    toggleSelect: selection.toggle,
    setExpandedId,
    setEditId,
    setDeleteId,
  });

  const handleBulkMove = async (stageId: string) => {
    await bulkMoveSelected(db, selection.ids(), stageId, user);
    selection.clear();
  };

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (expandedId && selection.isSelected(expandedId)) setExpandedId(null);
    await bulkDeleteSelected(db, ids);
    selection.clear();
  };

  const handleDelete = async () => {
    if (!deleteId) return;
    if (deleteId === expandedId) setExpandedId(null);
    await deleteOneDeal(db, deleteId);
  };

  if ((isLoading && deals.length === 0) || stagesLoading) {
    return (
      <section data-screen="deals" aria-label="Сделки" className="p-2 text-sm text-muted-foreground">
        Загрузка из локальной базы…
      </section>
    );
  }

  return (
    <section data-screen="deals" data-view={view} aria-label="Сделки" className="@container grid w-full grid-cols-[minmax(0,1fr)] gap-3">
      {stages.length === 0 ? (
        <EmptyState
          icon={Handshake}
          title="Воронка ещё не синхронизирована"
          hint="Подключитесь к сети — стадии и сделки подтянутся автоматически."
        />
      ) : (
        <>
          <DealsToolbar
            view={view}
            onViewChange={setView}
            summary={summaryText(shown, lookup, view)}
            filters={liveFilters}
            onFiltersChange={(change) => setFilters((current) => ({ ...current, ...change }))}
            signedIn={userId !== null}
            counts={counts}
            chips={chips}
            canExport={shown.length > 0}
            onActivity={() => setDialog('activity')}
            onImport={() => setDialog('import')}
            onExport={() => exportCsv(DEALS_CSV_FILE, DEAL_EXPORT_COLUMNS, dealExportRows(shown, stages))}
            onColumns={() => setDialog('columns')}
            onFields={() => setDialog('fields')}
            onCreate={() => setDialog('create')}
          />
          <DealBoardView
            deals={shown}
            columns={columns}
            view={view}
            stages={stages}
            quickMoves={quickMoves}
            projects={projects}
            now={now}
            selectedIds={selection.selected}
            expandedId={expandedId}
            onDrop={handleDrop}
            handlers={handlers}
          />
          {/* The bar floats over the foot of the board, so selecting a card moves no card under the pointer. */}
          {selection.size > 0 && (
            <div data-slot="deal-selection-dock" className="pointer-events-none sticky bottom-3 z-30 -mt-3 flex h-0 items-end justify-center">
              <DealSelectionBar
                count={selection.size}
                stages={stages}
                onMove={(stageId) => void handleBulkMove(stageId)}
                onExport={() =>
                  exportCsv(DEALS_CSV_FILE, DEAL_EXPORT_COLUMNS, dealExportRows(shown.filter((deal) => selection.isSelected(deal.id)), stages))
                }
                onDelete={() => void handleBulkDelete()}
                onClear={selection.clear}
              />
            </div>
          )}
        </>
      )}
      {/* Mounted only while open: closed, their queries (thousands of companies and contacts, deal
          counts per stage) would run beside the board's and again on every change of a deal. */}
      {(dialog === 'create' || editId !== null) && (
        <DealEditDialog
          dealId={editId}
          open
          onOpenChange={(open) => {
            if (open) return;
            setEditId(null);
            setDialog((current) => (current === 'create' ? null : current));
          }}
        />
      )}
      {dialog === 'fields' && <CustomFieldsDialog open onOpenChange={(open) => !open && setDialog(null)} />}
      {dialog === 'columns' && (
        <StageColumnsDialog
          open
          onOpenChange={(open) => !open && setDialog(null)}
          pipeline={pipeline && { id: pipeline.pipelineId, organizationId: pipeline.organizationId }}
        />
      )}
      {dialog === 'activity' && (
        <DealActivityDialog
          open
          onOpenChange={(open) => !open && setDialog(null)}
          onOpenDeal={(id) => {
            openDeal(id);
            setDialog(null);
          }}
        />
      )}
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить сделку?"
        description="Сделка и её лента событий будут удалены. Действие необратимо."
        onConfirm={handleDelete}
      />
      <CsvImportDialog
        open={dialog === 'import'}
        onOpenChange={(open) => !open && setDialog(null)}
        title="Импорт сделок из CSV"
        description="Сделки попадут в стадию по умолчанию. Первая строка — заголовки."
        fields={DEAL_IMPORT_FIELDS}
        onImport={(records, onProgress) => importDeals(db, records, pipeline, userId, onProgress)}
      />
    </section>
  );
}
