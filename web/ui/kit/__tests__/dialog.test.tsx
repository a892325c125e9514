// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { render, type Rendered } from './render';
import { UiDialog, UiDialogContent, UiDialogTitle } from '../dialog';

function Dialogs({ outer, inner }: { outer: boolean; inner: boolean }) {
  return (
    <>
      <UiDialog open={outer}>
        <UiDialogContent aria-describedby={undefined}>
          <UiDialogTitle>Новый контакт</UiDialogTitle>
        </UiDialogContent>
      </UiDialog>
      <UiDialog open={inner}>
        <UiDialogContent aria-describedby={undefined}>
          <UiDialogTitle>Удалить контакт?</UiDialogTitle>
        </UiDialogContent>
      </UiDialog>
    </>
  );
}

describe('UiDialog', () => {
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    view = null;
  });

  it('marks the document while any dialog is open, also when one opened over another closes first', () => {
    const marked = () => document.documentElement.hasAttribute('data-dialog-open');
    view = render(<Dialogs outer={false} inner={false} />);
    expect(marked()).toBe(false);
    const steps: [outer: boolean, inner: boolean, expected: boolean][] = [
      [true, false, true],
      [true, true, true],
      [true, false, true],
      [false, false, false],
      [false, true, true],
      [false, false, false],
    ];
    for (const [outer, inner, expected] of steps) {
      view.rerender(<Dialogs outer={outer} inner={inner} />);
      expect(marked(), `outer ${outer}, inner ${inner}`).toBe(expected);
    }
  });

  it('drops the mark when an open dialog is unmounted with its screen', () => {
    view = render(<Dialogs outer inner />);
    expect(document.documentElement.hasAttribute('data-dialog-open')).toBe(true);
    view.unmount();
    view = null;
    expect(document.documentElement.hasAttribute('data-dialog-open')).toBe(false);
  });
});
