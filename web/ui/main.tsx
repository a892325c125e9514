import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStoredTheme } from './kit/theme';
import { AppRoot } from './shell/app-root';
import { AppToaster } from './shell/app-toaster';
import './index.css';

applyStoredTheme();

if (import.meta.env.VITE_E2E_HOOKS === '1') {
  void import('../data/e2e-hooks').then((hooks) => hooks.installE2eHooks());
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
