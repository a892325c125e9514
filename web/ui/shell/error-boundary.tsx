import { Component, type ErrorInfo, type ReactNode } from 'react';
import { UiButton } from '../kit/button';

export type ErrorBoundaryProps = { children: ReactNode };
type ErrorBoundaryState = { error: unknown };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Keeps a failing screen from taking the whole window down; changing the tab keeps the error view.
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error: error ?? new Error('Неизвестная ошибка') };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('[ErrorBoundary]', error, info.componentStack);
  }

  render() {
    if (this.state.error === null) return this.props.children;
    return (
      <div role="alert" className="flex min-h-[60vh] flex-col items-center justify-center gap-3 p-8 text-center">
        <h2 className="text-lg font-semibold">Что-то пошло не так</h2>
        <p className="max-w-md text-sm text-muted-foreground">{messageOf(this.state.error)}</p>
        <UiButton onClick={() => this.setState({ error: null })}>Повторить</UiButton>
      </div>
    );
  }
}
