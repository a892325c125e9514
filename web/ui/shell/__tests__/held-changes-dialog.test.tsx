// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, pressButton, render, type Rendered } from '../../kit/__tests__/render';

const state = vi.hoisted(() => ({ held: [] as { userId: string; email: string | null; count: number }[] }));

vi.mock('../../../data/org-database', () => ({ useHeldChanges: () => state.held }));

const { HeldChangesDialog } = await import('../held-changes-dialog');

const ANNA = { userId: 'u-anna', email: 'anna@org.test', count: 2 };
const OLGA = { userId: 'u-olga', email: null, count: 1 };
const dialogText = () => document.querySelector('[role="dialog"] p')?.textContent ?? null;

let view: Rendered | null = null;
beforeEach(() => {
  state.held = [ANNA, OLGA];
});
afterEach(() => {
  view?.unmount();
  view = null;
});

describe('HeldChangesDialog', () => {
  it('names each account in turn, with no action that deletes or exports its changes', async () => {
    view = render(<HeldChangesDialog />);
    expect(dialogText()).toBe(
      'На этом устройстве есть изменения аккаунта anna@org.test, ещё не отправленные на сервер: 2. Они будут отправлены, когда этот аккаунт снова войдёт.',
    );
    const buttons = [...document.querySelectorAll('[role="dialog"] button')].map((button) => button.textContent);
    expect(buttons.filter((text) => text !== 'Закрыть')).toEqual(['Понятно']);
    await pressButton('Понятно');
    expect(dialogText()).toBe(
      'На этом устройстве есть изменения другого аккаунта, ещё не отправленные на сервер: 1. Они будут отправлены, когда этот аккаунт снова войдёт.',
    );
    await pressButton('Понятно');
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(buttonByText('Сохранить в файл и удалить')).toBeNull();
  });
});
