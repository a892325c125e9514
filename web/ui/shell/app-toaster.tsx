import type { ComponentProps } from 'react';
import { Toaster } from 'sonner';
import { useTheme } from '../kit/use-theme';

export type AppToasterProps = ComponentProps<typeof Toaster>;

export function AppToaster(props: AppToasterProps) {
  const theme = useTheme();
  return (
    <Toaster
      theme={theme}
      toastOptions={{
        classNames: {
          toast: 'bg-popover text-popover-foreground border border-border shadow-lg',
          description: 'text-muted-foreground',
        },
      }}
      {...props}
    />
  );
}
