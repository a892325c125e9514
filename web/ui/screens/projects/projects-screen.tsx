import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { FolderKanban, LayoutGrid, List } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { UiInput } from '../../kit/input';
import { mergeClasses } from '../../kit/merge-classes';
import { SearchInput } from '../../kit/search-input';
import { useLocalToday } from '../../kit/use-local-today';
import { readListLayout, writeListLayout, type ListLayout } from '../../kit/list/device-storage';
import { ListScreen, type ListEmptyTexts, type ListPlaceholder } from '../../kit/list/list-screen';
import { useSelection } from '../../kit/list/use-selection';
import { useProjectsList, type ProjectListRow } from '../../../data/records/projects';
import { useTaskDatabase } from '../../../data/records/tasks';
import { changeProjectStatus, createProject, deleteProjects } from './project-actions';
import { ProjectBoardView } from './project-board-view';
import { ProjectEditDialog } from './project-edit-dialog';
import { ProjectListView } from './project-list-view';
import type { NavigateFn } from './project-parts';
import { filterProjects } from './project-rules';

export const PROJECTS_LAYOUT_KEY = 'norvane.projects.layout';

const PROJECT_PLACEHOLDER: ListPlaceholder = { className: 'h-10' };
const PROJECT_EMPTY: ListEmptyTexts = { icon: FolderKanban, title: 'Проектов пока нет', hint: 'Создайте первый проект в поле выше.' };

export type ProjectsScreenProps = { onNavigate?: NavigateFn; openTarget?: { id: string; n: number } | null };

export function ProjectsScreen({ onNavigate, openTarget = null }: ProjectsScreenProps) {
  const db = useTaskDatabase();
  const { projects, isLoading } = useProjectsList();
  const today = useLocalToday();
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const creatingRef = useRef(false);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [layout, setLayout] = useState<ListLayout>(() => readListLayout(PROJECTS_LAYOUT_KEY));
  const [bulkDeleteOpen, setBulkDeleteOpen] = useState(false);

  const visible = useMemo(() => filterProjects(projects, search), [projects, search]);
  const visibleIds = useMemo(() => visible.map((project) => project.id), [visible]);
  const presentIds = useMemo(() => projects.map((project) => project.id), [projects]);
  const selection = useSelection(visibleIds, presentIds);

  // An open request shows the list (the stored layout stays) with that project expanded.
  const targetId = openTarget?.id ?? null;
  const targetKey = targetId ? `${targetId}\u0000${openTarget?.n ?? ''}` : null;
  const [seenTarget, setSeenTarget] = useState<string | null>(null);
  if (targetKey !== seenTarget) {
    setSeenTarget(targetKey);
    if (targetId) {
      setLayout('list');
      setExpandedId(targetId);
    }
  }

  const handleCreate = async () => {
    if (creatingRef.current || name.trim() === '') return;
    creatingRef.current = true;
    setCreating(true);
    if (await createProject(db, name)) setName('');
    creatingRef.current = false;
    setCreating(false);
  };

  const handleLayout = (next: ListLayout) => {
    writeListLayout(PROJECTS_LAYOUT_KEY, next);
    setLayout(next);
  };

  const handleStatusChange = useCallback((project: ProjectListRow, status: string) => void changeProjectStatus(db, project, status), [db]);

  const handleBulkDelete = async () => {
    const ids = selection.ids();
    if (ids.length === 0) return;
    if (expandedId && selection.isSelected(expandedId)) setExpandedId(null);
    await deleteProjects(db, ids);
    selection.clear();
  };

  const targetMissing = targetId !== null && !isLoading && expandedId === targetId && !projects.some((project) => project.id === targetId);

  return (
    <section
      data-screen="projects"
      aria-label="Проекты"
      className={layout === 'list' ? 'mx-auto grid w-full max-w-3xl gap-3' : 'grid w-full gap-3'}
    >
      <div data-slot="project-create" className="flex gap-2">
        <UiInput
          value={name}
          placeholder="Новый проект…"
          aria-label="Новый проект…"
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
              event.preventDefault();
              void handleCreate();
            }
          }}
        />
        <UiButton onClick={() => void handleCreate()} disabled={creating || name.trim() === ''}>
          Создать
        </UiButton>
      </div>
      {!isLoading && projects.length > 0 && (
        <div className="flex items-center gap-2">
          <SearchInput value={search} onChange={setSearch} placeholder="Поиск проектов…" />
          <div className="flex rounded-md border border-border p-0.5">
            <LayoutButton label="Список" active={layout === 'list'} onClick={() => handleLayout('list')}>
              <List />
            </LayoutButton>
            <LayoutButton label="Доска" active={layout === 'board'} onClick={() => handleLayout('board')}>
              <LayoutGrid />
            </LayoutButton>
          </div>
        </div>
      )}
      {targetMissing && (
        <div data-slot="open-target-missing" role="status" className="text-sm text-muted-foreground">
          Проект не найден: возможно, он удалён.
        </div>
      )}
      <ListScreen isLoading={isLoading} total={projects.length} rows={visible} placeholder={PROJECT_PLACEHOLDER} empty={PROJECT_EMPTY}>
        {layout === 'board' ? (
          <ProjectBoardView
            projects={visible}
            allProjects={projects}
            onStatusChange={handleStatusChange}
            onEdit={setEditId}
            onNavigate={onNavigate}
          />
        ) : (
          <ProjectListView
            projects={visible}
            selection={selection}
            expandedId={expandedId}
            today={today}
            onExpand={setExpandedId}
            onEdit={setEditId}
            onBulkDelete={() => setBulkDeleteOpen(true)}
            onNavigate={onNavigate}
          />
        )}
      </ListScreen>
      <ProjectEditDialog projectId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} />
      <ConfirmDialog
        open={bulkDeleteOpen}
        onOpenChange={setBulkDeleteOpen}
        title={`Удалить проекты (${selection.size})?`}
        description="Выбранные проекты и связанные с ними задачи будут удалены. Действие необратимо."
        confirmLabel="Удалить"
        onConfirm={handleBulkDelete}
      />
    </section>
  );
}

type LayoutButtonProps = { label: string; active: boolean; onClick: () => void; children: ReactNode };

function LayoutButton({ label, active, onClick, children }: LayoutButtonProps) {
  return (
    <UiButton
      variant="ghost"
      size="icon"
      title={label}
      aria-label={label}
      aria-pressed={active}
      onClick={onClick}
      className={mergeClasses('size-7', active && 'text-primary')}
    >
      {children}
    </UiButton>
  );
}
