// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { UiFileInput } from '../file-input';
import { render, type Rendered } from './render';

describe('UiFileInput', () => {
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    view = null;
  });

  const choose = (files: File[]) => {
    const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(input, 'files', { configurable: true, value: files });
    act(() => {
      input.dispatchEvent(new Event('change', { bubbles: true }));
    });
  };

  it('draws its own Russian texts, then the chosen file name, and hands the change on', () => {
    const onChange = vi.fn();
    view = render(<UiFileInput accept=".csv" onChange={onChange} />);
    const field = document.querySelector('[data-slot="file-input"]')!;
    expect(field.textContent).toBe('Выбрать файлФайл не выбран');

    choose([new File(['a'], 'контакты (1).csv', { type: 'text/csv' })]);
    expect(field.textContent).toBe('Выбрать файлконтакты (1).csv');
    expect(onChange).toHaveBeenCalledTimes(1);

    // A cancelled chooser leaves no file chosen.
    choose([]);
    expect(field.textContent).toBe('Выбрать файлФайл не выбран');
  });
});
