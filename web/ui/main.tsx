import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initSessionStorage } from '../data/session/session-store';
import { applyStoredTheme } from './kit/theme';
import { AppRoot } from './shell/app-root';
import { AppToaster } from './shell/app-toaster';
import { afterNextPaint } from './kit/paint-marks';
import './index.css';

applyStoredTheme();
// The stored session (in the host: the vault, a slow key derivation) starts loading before the
// first render instead of after it; the root asks for it again when it mounts and shares this run.
void initSessionStorage();

if (import.meta.env.VITE_E2E_HOOKS === '1') {
  // Test builds load their hooks (and the sync code they reach) once the first screen is up, so
  // that they start up as the real build does; page failures before then are kept for them.
  const earlyErrors: string[] = [];
  let collecting = true;
  const keep = (message: unknown) => {
    if (collecting) earlyErrors.push(String(message));
  };
  window.addEventListener('error', (event) => keep(event.message));
  window.addEventListener('unhandledrejection', (event) => keep(event.reason));
  let requested = false;
  const install = () => {
    if (requested) return;
    requested = true;
    void import('../testing/e2e-hooks').then((hooks) => {
      collecting = false;
      hooks.installE2eHooks(earlyErrors);
    });
  };
  void initSessionStorage().then(() => {
    afterNextPaint(install);
    setTimeout(install, 1000); // a window that paints nothing (hidden) still gets its hooks
  });
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
      <AppToaster richColors position="bottom-right" />
    </StrictMode>,
  );
}
