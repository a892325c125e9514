import type { ReactNode } from 'react';
import { ChevronDown, ChevronRight, Handshake, Pencil, Trash2 } from 'lucide-react';
import { UiButton } from '../button';
import { mergeClasses } from '../merge-classes';
import { UiTableBody, UiTableCell, UiTableRow } from '../table';
import type { ListRowState } from './row-state';

/** What every row of one table shares. */
export type RecordRowLayout = {
  /** The attribute naming the record on the row's body: the table layout's `keyAttribute`. */
  keyAttribute: string;
  /** `data-slot` of the record's row and of its name button. */
  slot: string;
  nameSlot: string;
  /** Accessible name of the row's selection box. */
  selectLabel: string;
  /** Columns of the table, spanned by the expanded record's panel. */
  columns: number;
  /** The name is cut to one line, whole in the button's title, so a long one never widens the table. */
  cutName?: boolean;
};

export type RecordTableRowProps = ListRowState & {
  layout: RecordRowLayout;
  id: string;
  name: string;
  /** The record's cells between the name and the actions. */
  children: ReactNode;
  /** Shown under the row while it is expanded. */
  detail: ReactNode;
  onCreateDeal: () => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

/**
 * One record of a list table as its own `<tbody>`: the selection box, the name that expands the
 * record, its cells, the deal, edit and delete actions and, while expanded, its panel below.
 */
export function RecordTableRow({ layout, id, name, children, detail, ...row }: RecordTableRowProps) {
  const { keyAttribute, slot, nameSlot, selectLabel, columns, cutName = false } = layout;
  const { selected, expanded } = row;
  return (
    <UiTableBody {...{ [keyAttribute]: id }}>
      <UiTableRow data-slot={slot} data-state={selected ? 'selected' : undefined}>
        <UiTableCell className="w-8">
          <input type="checkbox" aria-label={selectLabel} checked={selected} onChange={() => row.onToggleSelected(id)} />
        </UiTableCell>
        <UiTableCell className={cutName ? 'max-w-0' : undefined}>
          <button
            type="button"
            data-slot={nameSlot}
            aria-expanded={expanded}
            title={cutName ? name : undefined}
            className={mergeClasses('flex items-center gap-1 text-left font-medium', cutName && 'max-w-full')}
            onClick={() => row.onExpand(expanded ? null : id)}
          >
            {expanded ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
            {cutName ? <span className="truncate">{name}</span> : name}
          </button>
        </UiTableCell>
        {children}
        <UiTableCell className="w-0 whitespace-nowrap text-right">
          <UiButton variant="ghost" size="icon" title="Создать сделку" aria-label="Создать сделку" onClick={() => row.onCreateDeal()}>
            <Handshake />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Редактировать" onClick={() => row.onEdit(id)}>
            <Pencil />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Удалить" onClick={() => row.onDelete(id)}>
            <Trash2 />
          </UiButton>
        </UiTableCell>
      </UiTableRow>
      {expanded && (
        <UiTableRow className="hover:bg-transparent">
          <UiTableCell colSpan={columns} className="p-0">
            {detail}
          </UiTableCell>
        </UiTableRow>
      )}
    </UiTableBody>
  );
}
