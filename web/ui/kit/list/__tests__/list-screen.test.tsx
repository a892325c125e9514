// @vitest-environment jsdom
import { useState } from 'react';
import { Inbox } from 'lucide-react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, type Rendered } from '../../__tests__/render';
import { CardList } from '../card-list';
import { ListScreen, type ListEmptyTexts, type ListPlaceholder } from '../list-screen';
import { ListTable, type ListTableHead } from '../list-table';
import type { ListRowState } from '../row-state';
import { useSelection } from '../use-selection';

type Row = { id: string; name: string };

const ROWS: Row[] = [
  { id: 'a', name: 'Альфа' },
  { id: 'b', name: 'Бета' },
  { id: 'c', name: 'Гамма' },
];
const EMPTY: ListEmptyTexts = { icon: Inbox, title: 'Записей пока нет', hint: 'Добавьте первую запись.' };
const PLACEHOLDER: ListPlaceholder = { slot: 'record-skeleton', className: 'h-10' };
const HEADS: ListTableHead[] = [{ label: 'Название' }, { label: 'Телефон', className: 'hidden lg:table-cell' }];
const rowKey = (row: Row) => row.id;

const renderRow = (row: Row, state: ListRowState) => (
  <tbody key={row.id} data-record-id={row.id}>
    <tr data-state={state.selected ? 'selected' : undefined}>
      <td>
        <input type="checkbox" aria-label={`Выбрать ${row.name}`} checked={state.selected} onChange={() => state.onToggleSelected(row.id)} />
      </td>
      <td>
        <button type="button" aria-expanded={state.expanded} onClick={() => state.onExpand(state.expanded ? null : row.id)}>
          {row.name}
        </button>
      </td>
    </tr>
  </tbody>
);

type HarnessProps = {
  isLoading?: boolean;
  all?: Row[];
  shown?: Row[];
  onExport?: (rows: Row[]) => void;
  onDelete?: () => Promise<void>;
};

function Harness({ isLoading = false, all = ROWS, shown = all, onExport = () => {}, onDelete = async () => {} }: HarnessProps) {
  const selection = useSelection(
    shown.map((row) => row.id),
    all.map((row) => row.id),
  );
  const [expandedId, setExpandedId] = useState<string | null>(null);
  return (
    <ListScreen isLoading={isLoading} total={all.length} rows={shown} placeholder={PLACEHOLDER} empty={EMPTY} bulk={{ selection, keyOf: rowKey, onExport, onDelete }}>
      <ListTable
        items={shown}
        keyOf={rowKey}
        keyAttribute="data-record-id"
        estimate={40}
        heads={HEADS}
        selection={selection}
        expandedId={expandedId}
        onExpand={setExpandedId}
        renderRow={renderRow}
      />
    </ListScreen>
  );
}

const box = (label: string) => document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
const text = (selector: string) => document.querySelector(selector)?.textContent ?? null;

describe('ListScreen', () => {
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    view = null;
  });

  it.each<{ name: string; props: HarnessProps; bars: number; title: string | null; hint: string | null; rows: string[] }>([
    { name: 'loading', props: { isLoading: true }, bars: 3, title: null, hint: null, rows: [] },
    { name: 'no record', props: { all: [] }, bars: 0, title: 'Записей пока нет', hint: 'Добавьте первую запись.', rows: [] },
    { name: 'none passes the filters', props: { shown: [] }, bars: 0, title: 'Ничего не найдено', hint: null, rows: [] },
    { name: 'rows pass', props: { shown: ROWS.slice(1) }, bars: 0, title: null, hint: null, rows: ['b', 'c'] },
  ])('$name', ({ props, bars, title, hint, rows }) => {
    view = render(<Harness {...props} />);
    expect(document.querySelectorAll('[data-slot="record-skeleton"] > [data-slot="skeleton"].h-10')).toHaveLength(bars);
    expect(text('[data-slot="empty-state-title"]')).toBe(title);
    expect(text('[data-slot="empty-state-hint"]')).toBe(hint);
    expect([...document.querySelectorAll('tbody[data-record-id]')].map((body) => body.getAttribute('data-record-id'))).toEqual(rows);
    expect(document.querySelector('[data-slot="selection-bar"]')).toBeNull();
  });

  it('draws the header: the select-all box, the heads, the action column', () => {
    view = render(<Harness />);
    const heads = [...document.querySelectorAll('thead th')];
    expect(heads.map((head) => head.textContent)).toEqual(['', 'Название', 'Телефон', '']);
    expect(heads[0].querySelector('input[aria-label="Выбрать все"]')).not.toBeNull();
    expect(heads[2].className).toContain('hidden lg:table-cell');
  });

  it('select-all selects the shown rows; the bar counts them and Снять empties it', () => {
    view = render(<Harness />);
    click(box('Выбрать все'));
    expect(ROWS.map((row) => box(`Выбрать ${row.name}`)?.checked)).toEqual([true, true, true]);
    expect(text('[data-slot="selection-bar"] span')).toBe('Выбрано: 3');
    click(buttonByText('Снять'));
    expect(document.querySelector('[data-slot="selection-bar"]')).toBeNull();
    expect(box('Выбрать все')?.checked).toBe(false);
  });

  it('exports the selected rows that pass the filters, and deletes through the screen', () => {
    const onExport = vi.fn();
    const onDelete = vi.fn(async () => {});
    view = render(<Harness onExport={onExport} onDelete={onDelete} />);
    click(box('Выбрать все'));
    view.rerender(<Harness shown={ROWS.slice(0, 2)} onExport={onExport} onDelete={onDelete} />);
    click(box('Выбрать Бета'));
    // The hidden row stays selected and counted, but is not exported; the unselected shown one neither.
    expect(text('[data-slot="selection-bar"] span')).toBe('Выбрано: 2');
    click(buttonByText('Экспорт'));
    expect(onExport).toHaveBeenCalledWith([ROWS[0]]);
    click(buttonByText('Удалить'));
    expect(onDelete).toHaveBeenCalledTimes(1);
  });

  it('hands each row its expansion', () => {
    view = render(<Harness />);
    click(buttonByText('Бета'));
    expect(buttonByText('Бета')?.getAttribute('aria-expanded')).toBe('true');
    click(buttonByText('Альфа'));
    expect(ROWS.map((row) => buttonByText(row.name)?.getAttribute('aria-expanded'))).toEqual(['true', 'false', 'false']);
  });
});

function CardHarness({ onBulkDelete }: { onBulkDelete: () => void }) {
  const ids = ROWS.map((row) => row.id);
  const selection = useSelection(ids, ids);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  return (
    <CardList
      data-slot="record-list"
      selectionSlot="record-selection-bar"
      selectAllLabel="Выбрать все записи"
      bulkControls={<button type="button">В статус</button>}
      rows={ROWS}
      selection={selection}
      expandedId={expandedId}
      onExpand={setExpandedId}
      onBulkDelete={onBulkDelete}
      renderRow={(row, state) => (
        <div key={row.id} data-record-id={row.id}>
          <input type="checkbox" aria-label={`Выбрать ${row.name}`} checked={state.selected} onChange={() => state.onToggleSelected(row.id)} />
        </div>
      )}
    />
  );
}

describe('CardList', () => {
  it('shows "Выбрать все" until a row is selected, then the count and the bulk controls', () => {
    const onBulkDelete = vi.fn();
    const view = render(<CardHarness onBulkDelete={onBulkDelete} />);
    const bar = () => document.querySelector('[data-slot="record-list"] > [data-slot="record-selection-bar"]');
    expect(bar()?.textContent).toBe('Выбрать все');
    expect(document.querySelectorAll('[data-record-id]')).toHaveLength(3);
    click(box('Выбрать Бета'));
    expect([...(bar()?.querySelectorAll('span, button') ?? [])].map((part) => part.textContent)).toEqual(['Выбрано: 1', 'В статус', 'Удалить', 'Снять']);
    click(buttonByText('Удалить'));
    expect(onBulkDelete).toHaveBeenCalledTimes(1);
    click(buttonByText('Снять'));
    expect(bar()?.textContent).toBe('Выбрать все');
    view.unmount();
  });
});
