import { UiToaster, type UiToasterProps } from '../kit/toaster';
import { useTheme } from '../kit/use-theme';

export type AppToasterProps = UiToasterProps;

// The toast host follows the theme, also when another window or the palette changes it.
export function AppToaster(props: AppToasterProps) {
  const theme = useTheme();
  return <UiToaster theme={theme} toastOptions={{ classNames: { description: 'text-muted-foreground', toast: 'shadow-lg' } }} {...props} />;
}
