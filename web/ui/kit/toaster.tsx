import type { CSSProperties } from 'react';
import { Toaster, type ToasterProps } from 'sonner';

export type UiToasterProps = ToasterProps;

const tokenColours = {
  '--normal-bg': 'var(--popover)',
  '--normal-text': 'var(--popover-foreground)',
  '--normal-border': 'var(--border)',
} as CSSProperties;

/** The toast host in the theme's popup colours; the caller passes the current theme and placement. */
export function UiToaster({ style, ...props }: UiToasterProps) {
  return <Toaster data-slot="toaster" style={{ ...tokenColours, ...style }} {...props} />;
}
