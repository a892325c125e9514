// @vitest-environment jsdom
import type { KeyboardEvent } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../none-value';
import { SearchInput } from '../search-input';
import { submitOnCtrlEnter } from '../submit-on-ctrl-enter';
import { click, render, type Rendered } from './render';

function keyDown(init: { key: string; ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean }) {
  const event = { ctrlKey: false, metaKey: false, shiftKey: false, ...init, preventDefault: vi.fn() };
  return event as unknown as KeyboardEvent & { preventDefault: ReturnType<typeof vi.fn> };
}

describe('submitOnCtrlEnter', () => {
  it.each([
    [{ key: 'Enter', ctrlKey: true }, false, true],
    [{ key: 'Enter', metaKey: true }, false, true],
    [{ key: 'Enter', ctrlKey: true, shiftKey: true }, false, true],
    [{ key: 'Enter' }, false, false],
    [{ key: 'Enter', shiftKey: true }, false, false],
    [{ key: 's', ctrlKey: true }, false, false],
    [{ key: 'Enter', ctrlKey: true }, true, false],
  ])('%j with disabled %s saves: %s', (init, disabled, saves) => {
    const action = vi.fn();
    const event = keyDown(init);
    submitOnCtrlEnter(action, disabled)(event);
    expect(action).toHaveBeenCalledTimes(saves ? 1 : 0);
    expect(event.preventDefault).toHaveBeenCalledTimes(saves ? 1 : 0);
  });

  it('keeps a rejected save from escaping as an unhandled rejection', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    submitOnCtrlEnter(() => Promise.reject(new Error('x')))(keyDown({ key: 'Enter', ctrlKey: true }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(logged).toHaveBeenCalled();
    logged.mockRestore();
  });
});

describe('the "__none__" select value', () => {
  it.each([
    [null, NONE_VALUE],
    [undefined, NONE_VALUE],
    ['', NONE_VALUE],
    ['p-1', 'p-1'],
  ])('stored %j shows as %j', (stored, value) => {
    expect(toSelectValue(stored)).toBe(value);
  });

  it('saves the none option as NULL and any other as itself', () => {
    expect(NONE_VALUE).toBe('__none__');
    expect(fromSelectValue('__none__')).toBeNull();
    expect(fromSelectValue('p-1')).toBe('p-1');
  });
});

describe('SearchInput', () => {
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    view = null;
  });

  it('labels the input with its placeholder and clears only when there is text', () => {
    const onChange = vi.fn();
    view = render(<SearchInput value="" onChange={onChange} />);
    const input = view.container.querySelector('input');
    expect(input?.getAttribute('aria-label')).toBe('Поиск…');
    expect(view.container.querySelector('button')).toBeNull();

    view.rerender(<SearchInput value="Иван" onChange={onChange} />);
    const clear = view.container.querySelector('button');
    expect(clear?.textContent).toBe('Очистить');
    click(clear);
    expect(onChange).toHaveBeenCalledWith('');
  });

  it('lets a className replace the wrapper’s filling of the row', () => {
    view = render(<SearchInput value="" onChange={() => {}} className="w-64" />);
    expect(view.container.firstElementChild?.className).toBe('relative w-64');
  });
});
