import type { ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

const WIDTH = 831.19;
const HEIGHT = 363.59;
const LIT = '#CDB778';
const SHADED = '#A98F54';

export type ProductLogoProps = Omit<ComponentProps<'svg'>, 'width' | 'height'> & {
  /** Width in pixels; the height follows the drawing's proportions. */
  size?: number;
};

/** The product mark: a faceted "N" beside a cut stone, in two gold tones. */
export function ProductLogo({ size = 32, className, ...props }: ProductLogoProps) {
  return (
    <svg
      data-slot="product-logo"
      role="img"
      aria-label="Norvane"
      viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
      width={size}
      height={(size * HEIGHT) / WIDTH}
      className={mergeClasses('shrink-0', className)}
      {...props}
    >
      <polygon points="40,20 140,20 140,343.59 40,343.59" fill={LIT} />
      <polygon points="140,20 240,20 420,343.59 320,343.59" fill={SHADED} />
      <polygon points="320,20 420,20 420,343.59 320,343.59" fill={LIT} />
      <polygon points="520,181.8 660,20 791.19,181.8" fill={LIT} />
      <polygon points="520,181.8 791.19,181.8 660,343.59" fill={SHADED} />
    </svg>
  );
}
