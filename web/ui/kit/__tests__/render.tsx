import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';

// React checks this flag before it accepts act() outside a test renderer.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export type Rendered = {
  container: HTMLElement;
  rerender: (node: ReactNode) => void;
  unmount: () => void;
};

/** Renders into a fresh element of the jsdom document. */
export function render(node: ReactNode): Rendered {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root: Root = createRoot(container);
  act(() => root.render(node));
  return {
    container,
    rerender: (next) => act(() => root.render(next)),
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

export function click(element: Element | null): void {
  if (!element) throw new Error('no element to click');
  act(() => {
    (element as HTMLElement).click();
  });
}

/** Lets pending promise callbacks run. */
export async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function buttonByText(text: string, scope: ParentNode = document): HTMLButtonElement | null {
  return [...scope.querySelectorAll('button')].find((button) => button.textContent?.trim() === text) ?? null;
}

/** Sets an input's value as typing does, so React's change handler runs. */
export function typeInto(input: HTMLInputElement, value: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  act(() => {
    setter?.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Clicks the button with this text and lets the write it starts finish. */
export async function pressButton(text: string): Promise<void> {
  click(buttonByText(text));
  await settle();
}
