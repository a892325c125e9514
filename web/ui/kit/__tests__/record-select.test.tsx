// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, render, type Rendered } from './render';
import { NONE_VALUE } from '../none-value';
import { nameOrUntitled } from '../record-options';
import { RecordSelect } from '../record-select';

const COMPANIES = [
  { id: 'c1', name: 'Ромашка' },
  { id: 'c2', name: null },
];

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

const trigger = () => document.querySelector<HTMLButtonElement>('[role="combobox"]')!;
const optionTexts = () => [...document.querySelectorAll('[role="option"]')].map((option) => option.textContent);

describe('RecordSelect', () => {
  it.each<[string, string | undefined, string, string, string[]]>([
    ['the none choice first, then the rows', '— без компании —', NONE_VALUE, '— без компании —', ['— без компании —', 'Ромашка', 'Без названия']],
    ['a stored id that names no row, kept', '— без компании —', 'gone', 'gone', ['— без компании —', 'Ромашка', 'Без названия', 'gone']],
    ['no none choice where a row must be chosen', undefined, 'c1', 'Ромашка', ['Ромашка', 'Без названия']],
  ])('offers %s', (_case, noneLabel, value, shown, offered) => {
    view = render(
      <RecordSelect label="Компания" noneLabel={noneLabel} rows={COMPANIES} rowLabel={nameOrUntitled} value={value} onValueChange={vi.fn()} />,
    );
    expect(trigger().getAttribute('aria-label')).toBe('Компания');
    expect(document.querySelector('label')?.textContent).toBe('Компания');
    expect(trigger().textContent).toBe(shown);
    click(trigger());
    expect(optionTexts()).toEqual(offered);
  });
});
