// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../../__tests__/render';
import { lostDropColumn } from '../board-drag';
import { useBoardDrag } from '../use-board-drag';

// Two columns side by side: x below 100 lies in column A, from 100 to 199 in column B, beyond in no column.
function Board({ onDrop }: { onDrop: (id: string, column: string) => void }) {
  const drag = useBoardDrag<string>({ onDrop });
  return (
    <div>
      {['A', 'B'].map((column) => (
        <section key={column} {...drag.columnProps(column)} data-lit={drag.dropTarget === column || undefined}>
          <p data-slot={`inside-${column}`}>{column}</p>
          {column === 'A' && <article data-slot="card" {...drag.cardProps('card-1')} />}
        </section>
      ))}
      <aside data-slot="gap" />
    </div>
  );
}

const element = (slot: string) => document.querySelector(`[data-slot="${slot}"]`) as HTMLElement;
const placeOf = (x: number) => (x < 100 ? 'inside-A' : x < 200 ? 'inside-B' : 'gap');

/** A drag event as the engine sends it, at a place of the board. */
function fire(type: string, x: number, dropEffect = 'none', target = element(placeOf(x))) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const data = new Map<string, string>();
  const dataTransfer = {
    dropEffect,
    effectAllowed: 'all',
    setData: (kind: string, value: string) => data.set(kind, value),
    getData: (kind: string) => data.get(kind) ?? '',
  };
  Object.assign(event, { dataTransfer, clientX: x, clientY: 10, relatedTarget: null });
  act(() => {
    target.dispatchEvent(event);
  });
}

/** WebKitGTK's move onto another element: the new one's dragenter, then in the same task the old one's dragleave. */
function moveTo(x: number, from: number) {
  fire('dragenter', x);
  fire('dragleave', x, 'none', element(placeOf(from)));
}

/** Lets the engine's task end, as between two moves of the pointer. */
const nextTask = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

const lit = () => document.querySelector('[data-lit]')?.getAttribute('data-drop-column') ?? null;

let view: Rendered;
const onDrop = vi.fn();

beforeEach(() => {
  vi.stubGlobal('requestAnimationFrame', () => 0);
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  document.elementFromPoint = (x: number) => element(placeOf(x));
  view = render(<Board onDrop={onDrop} />);
});

afterEach(() => {
  view.unmount();
  onDrop.mockReset();
  vi.unstubAllGlobals();
});

describe('useBoardDrag', () => {
  it('moves the card to the lit column under the pointer when the drag ends with no drop and the effect none', () => {
    fire('dragstart', 20, 'none', element('card'));
    fire('dragover', 40);
    moveTo(150, 40);
    expect(lit()).toBe('B');
    // The engine lets go without a drop and ends the drag; its dragleave comes after the end.
    fire('dragend', 20, 'none', element('card'));
    fire('dragleave', 150);
    expect(onDrop.mock.calls).toEqual([['card-1', 'B']]);
    expect(lit()).toBeNull();
  });

  it.each([
    {
      name: 'cancelled with Escape (the end keeps the last dragover effect, no drop)',
      steps: async () => {
        moveTo(150, 40);
        fire('dragover', 150, 'move');
        fire('dragend', 20, 'move', element('card'));
        fire('dragleave', 150);
      },
    },
    {
      name: 'ended over no column',
      steps: async () => {
        moveTo(150, 40);
        moveTo(250, 150);
        fire('dragend', 20, 'none', element('card'));
      },
    },
    {
      name: 'ended after the pointer left the page',
      steps: async () => {
        moveTo(150, 40);
        await nextTask();
        fire('dragleave', 150);
        fire('dragend', 20, 'none', element('card'));
      },
    },
  ])('moves nothing when the drag is $name', async ({ steps }) => {
    fire('dragstart', 20, 'none', element('card'));
    await steps();
    expect(onDrop).not.toHaveBeenCalled();
    expect(lit()).toBeNull();
  });

  it('moves a card the engine dropped once, whatever effect the end reports', () => {
    fire('dragstart', 20, 'none', element('card'));
    moveTo(150, 40);
    fire('drop', 150);
    fire('dragend', 20, 'none', element('card'));
    expect(onDrop.mock.calls).toEqual([['card-1', 'B']]);
  });

  it('keeps a column lit while the pointer moves from one of its elements to another', () => {
    fire('dragstart', 20, 'none', element('card'));
    moveTo(150, 40);
    fire('dragenter', 160, 'none', element('inside-B'));
    fire('dragleave', 160, 'none', element('inside-B'));
    expect(lit()).toBe('B');
  });
});

describe('lostDropColumn', () => {
  it.each([
    { facts: { left: false, dropEffect: 'none', lit: 'B', underPointer: 'B' }, column: 'B' },
    { facts: { left: false, dropEffect: 'move', lit: 'B', underPointer: 'B' }, column: null },
    { facts: { left: false, dropEffect: 'none', lit: null, underPointer: 'B' }, column: null },
    { facts: { left: false, dropEffect: 'none', lit: 'B', underPointer: 'A' }, column: null },
    { facts: { left: true, dropEffect: 'none', lit: 'B', underPointer: 'B' }, column: null },
  ])('$facts gives $column', ({ facts, column }) => {
    expect(lostDropColumn(facts)).toBe(column);
  });
});
