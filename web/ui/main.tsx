import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initSessionStorage } from '../data/session-store';
import { applyStoredTheme } from './kit/theme';
import { AppRoot } from './shell/app-root';
import { AppToaster } from './shell/app-toaster';
import { afterNextPaint } from './shell/paint-marks';
import './index.css';

applyStoredTheme();
// The stored session (in the host: the vault, a slow key derivation) starts loading before the
// first render instead of after it; the root asks for it again when it mounts and shares this run.
void initSessionStorage();

if (import.meta.env.VITE_E2E_HOOKS === '1') {
  // Test builds load their hooks (and the sync code they reach) once the first screen is up, so
  // that they start up as the real build does.
  void initSessionStorage().then(() =>
    afterNextPaint(() => void import('../data/e2e-hooks').then((hooks) => hooks.installE2eHooks())),
  );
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
