import { useEffect, useState } from 'react';

/**
 * How many items of a long list to draw: a first screenful at once, then more
 * each frame, so the first paint of thousands of rows is not held up by the last.
 */
export function useProgressiveCount(total: number, first = 120, step = 400): number {
  const [count, setCount] = useState(first);
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() => setCount((current) => current + step));
    return () => cancelAnimationFrame(frame);
  }, [count, total, step]);
  return Math.min(count, total);
}
