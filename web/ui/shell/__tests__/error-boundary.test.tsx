// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from '../error-boundary';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Screen({ name, broken }: { name: string; broken: boolean }) {
  if (broken) throw new Error(`${name} сломался`);
  return <p>{name}</p>;
}

let container: HTMLDivElement;
let root: Root;
const render = (name: string, broken: boolean) =>
  act(() =>
    root.render(
      <ErrorBoundary>
        <Screen name={name} broken={broken} />
      </ErrorBoundary>,
    ),
  );

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('ErrorBoundary', () => {
  it('shows the error view, keeps it across tabs and retries the current tab', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render('Сделки', true);
    expect(container.querySelector('h2')?.textContent).toBe('Что-то пошло не так');
    expect(container.querySelector('p')?.textContent).toBe('Сделки сломался');
    expect(log.mock.calls.some((call) => call[0] === '[ErrorBoundary]')).toBe(true);

    render('Лиды', false);
    expect(container.querySelector('h2')?.textContent).toBe('Что-то пошло не так');

    const retry = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Повторить');
    act(() => retry?.click());
    expect(container.textContent).toBe('Лиды');
  });
});
