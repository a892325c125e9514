import { useCallback, useMemo, useRef, useState } from 'react';
import { ListTodo } from 'lucide-react';
import { CsvExchangeButtons } from '../../csv/csv-exchange-buttons';
import { CsvImportDialog } from '../../csv/csv-import-dialog';
import { exportCsv } from '../../csv/export-csv';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { UiInput } from '../../kit/input';
import { readListLayout, writeListLayout, type ListLayout } from '../../kit/list/device-storage';
import { ListScreen, type ListEmptyTexts, type ListPlaceholder } from '../../kit/list/list-screen';
import { useSelection } from '../../kit/list/use-selection';
import { useSession } from '../../../data/session/session-store';
import { useProjectOptions, useTaskDatabase, useTasksList, type TaskListRow } from '../../../data/records/tasks';
import { loadBoardColumns, type BoardColumn } from './board-columns';
import { BoardColumnsDialog } from './board-columns-dialog';
import { TaskBoardView } from './task-board-view';
import { TASKS_CSV_FILE, TASK_EXPORT_COLUMNS, TASK_IMPORT_FIELDS, taskExportRows } from './task-csv';
import { TaskEditDialog } from './task-edit-dialog';
import { TaskFilterBar } from './task-filter-bar';
import { INITIAL_TASK_FILTERS, currentUserId, filterTasks, type TaskFilters } from './task-filters';
import { TaskListView } from './task-list-view';
import {
  bulkChangeStatus,
  bulkDelete,
  changeTaskStatus,
  deleteOneTask,
  importTasks,
  quickAddTask,
  toggleTaskDone,
} from './task-actions';
import { useOpenTarget, type OpenTarget } from './use-open-target';
import { useTodayMidnightIso } from './use-today';

export const TASKS_LAYOUT_KEY = 'norvane.tasks.layout';

const TASK_PLACEHOLDER: ListPlaceholder = { slot: 'task-skeleton', className: 'h-10' };
const TASK_EMPTY: ListEmptyTexts = { icon: ListTodo, title: 'Задач пока нет', hint: 'Добавьте первую задачу в поле выше.' };

export type TasksScreenProps = { openTarget?: OpenTarget | null };

export function TasksScreen({ openTarget = null }: TasksScreenProps) {
  const db = useTaskDatabase();
  const { tasks, isLoading } = useTasksList();
  const { projects } = useProjectOptions();
  const { user } = useSession();
  const today = useTodayMidnightIso();

  const [title, setTitle] = useState('');
  const [adding, setAdding] = useState(false);
  const addingRef = useRef(false);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [filters, setFilters] = useState<TaskFilters>(INITIAL_TASK_FILTERS);
  const [importOpen, setImportOpen] = useState(false);
  const [columns, setColumns] = useState<BoardColumn[]>(() => loadBoardColumns());
  const [columnsOpen, setColumnsOpen] = useState(false);
  const [layout, setLayout] = useState<ListLayout>(() => readListLayout(TASKS_LAYOUT_KEY));
  const [bulkDeleteOpen, setBulkDeleteOpen] = useState(false);

  const visible = useMemo(() => filterTasks(tasks, filters, currentUserId(user), today), [tasks, filters, user, today]);
  const visibleIds = useMemo(() => visible.map((task) => task.id), [visible]);
  const presentIds = useMemo(() => tasks.map((task) => task.id), [tasks]);
  const selection = useSelection(visibleIds, presentIds);

  useOpenTarget(openTarget, (id) => {
    setFilters((current) => ({ ...INITIAL_TASK_FILTERS, mine: current.mine }));
    setExpandedId(id);
  });

  const handleAdd = async () => {
    if (addingRef.current || title.trim() === '') return;
    addingRef.current = true;
    setAdding(true);
    if (await quickAddTask(db, title)) setTitle('');
    addingRef.current = false;
    setAdding(false);
  };

  const handleLayout = (next: ListLayout) => {
    writeListLayout(TASKS_LAYOUT_KEY, next);
    setLayout(next);
  };

  const handleStatusChange = useCallback(
    (task: TaskListRow, status: string) => void changeTaskStatus(db, task, status, columns),
    [db, columns],
  );

  const handleToggleDone = useCallback((task: TaskListRow) => void toggleTaskDone(db, task), [db]);

  const handleBulkStatus = async (status: string) => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    await bulkChangeStatus(db, ids, status);
    selection.clear();
  };

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (expandedId && selection.isSelected(expandedId)) setExpandedId(null);
    await bulkDelete(db, ids);
    selection.clear();
  };

  const handleDelete = async () => {
    if (!deleteId) return;
    if (deleteId === expandedId) setExpandedId(null);
    await deleteOneTask(db, deleteId);
  };

  const hasTasks = tasks.length > 0;

  // A query container: its buttons drop their texts when the screen is narrow, whatever the window.
  return (
    <section
      data-screen="tasks"
      data-open-id={openTarget?.id}
      data-open-n={openTarget?.n}
      aria-label="Задачи"
      data-fills-main={layout === 'board' || undefined}
      className={mergeClasses(
        '@container',
        layout === 'list' ? 'mx-auto grid w-full max-w-3xl grid-cols-[minmax(0,1fr)] gap-3' : 'flex min-h-0 w-full flex-1 flex-col gap-3',
      )}>
      <div data-slot="task-quick-add" className="flex gap-2">
        <UiInput
          value={title}
          placeholder="Новая задача…"
          aria-label="Новая задача…"
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
              event.preventDefault();
              void handleAdd();
            }
          }}
        />
        <UiButton onClick={() => void handleAdd()} disabled={adding || title.trim() === ''}>
          Добавить
        </UiButton>
        <CsvExchangeButtons
          onImport={() => setImportOpen(true)}
          canExport={visible.length > 0}
          onExport={() => exportCsv(TASKS_CSV_FILE, TASK_EXPORT_COLUMNS, taskExportRows(visible))}
        />
      </div>
      {!isLoading && hasTasks && (
        <TaskFilterBar
          filters={filters}
          onChange={(change) => setFilters((current) => ({ ...current, ...change }))}
          columns={columns}
          projects={projects}
          layout={layout}
          onLayoutChange={handleLayout}
          onOpenColumns={() => setColumnsOpen(true)}
        />
      )}
      <ListScreen isLoading={isLoading} total={tasks.length} rows={visible} placeholder={TASK_PLACEHOLDER} empty={TASK_EMPTY}>
        {layout === 'board' ? (
          <TaskBoardView
            tasks={visible}
            allTasks={tasks}
            columns={columns}
            today={today}
            onStatusChange={handleStatusChange}
            onEdit={setEditId}
            onDelete={setDeleteId}
          />
        ) : (
          <TaskListView
            tasks={visible}
            columns={columns}
            selection={selection}
            expandedId={expandedId}
            today={today}
            onExpand={setExpandedId}
            onToggleDone={handleToggleDone}
            onEdit={setEditId}
            onDelete={setDeleteId}
            onBulkStatus={(status) => void handleBulkStatus(status)}
            onBulkDelete={() => setBulkDeleteOpen(true)}
          />
        )}
      </ListScreen>
      <TaskEditDialog taskId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить задачу?"
        description="Действие необратимо. Задача и её детали будут удалены."
        onConfirm={handleDelete}
      />
      <ConfirmDialog
        open={bulkDeleteOpen}
        onOpenChange={setBulkDeleteOpen}
        title={`Удалить задачи (${selection.size})?`}
        description="Выбранные задачи будут удалены. Действие необратимо."
        confirmLabel="Удалить"
        onConfirm={handleBulkDelete}
      />
      <CsvImportDialog
        open={importOpen}
        onOpenChange={setImportOpen}
        title="Импорт задач из CSV"
        fields={TASK_IMPORT_FIELDS}
        onImport={(records, onProgress) => importTasks(db, records, onProgress)}
      />
      <BoardColumnsDialog open={columnsOpen} onOpenChange={setColumnsOpen} columns={columns} onChange={setColumns} />
    </section>
  );
}
