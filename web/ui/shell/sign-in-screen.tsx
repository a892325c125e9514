import { useEffect, useState, type FormEvent } from 'react';
import { BackendApi } from '../../data/session/backend-api';
import { UiButton } from '../kit/button';
import { UiInput } from '../kit/input';
import { UiLabel } from '../kit/label';
import { markNextPaint, SIGN_IN_PAINTED } from '../kit/paint-marks';

function signInErrorText(error: unknown): string {
  return error instanceof Error ? error.message : 'Ошибка входа';
}

export function SignInScreen() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => markNextPaint(SIGN_IN_PAINTED), []);

  async function handleSubmit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    setError(null);
    setBusy(true);
    try {
      // On success the session is stored and the root replaces this screen.
      await BackendApi.login(email.trim(), password);
    } catch (failure) {
      setError(signInErrorText(failure));
    } finally {
      setBusy(false);
    }
  }

  return (
    <main className="flex h-screen w-screen items-center justify-center bg-background">
      <form onSubmit={handleSubmit} className="glass-card w-full max-w-sm rounded-xl p-7">
        <h1 className="text-xl font-semibold tracking-tight">Norvane CRM</h1>
        <p className="mb-6 text-sm text-muted-foreground">Вход в десктоп-приложение</p>
        <div className="flex flex-col gap-1.5">
          <UiLabel htmlFor="login-email">Почта</UiLabel>
          <UiInput
            id="login-email"
            type="email"
            required
            autoFocus
            autoComplete="username"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
          />
        </div>
        <div className="mt-3 flex flex-col gap-1.5">
          <UiLabel htmlFor="login-password">Пароль</UiLabel>
          <UiInput
            id="login-password"
            type="password"
            required
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
        </div>
        {error !== null && (
          <p role="alert" className="mt-3 text-sm text-destructive">
            {error}
          </p>
        )}
        <UiButton type="submit" className="mt-5 w-full" disabled={busy}>
          {busy ? 'Вход…' : 'Войти'}
        </UiButton>
      </form>
    </main>
  );
}
