import { useEffect, useMemo, useState } from 'react';

// Re-renders once a minute, so time bounds computed during render move on (past midnight too).
export function useMinuteTick(): number {
  const [tick, setTick] = useState(() => Math.floor(Date.now() / 60_000));
  useEffect(() => {
    const timer = setInterval(() => setTick(Math.floor(Date.now() / 60_000)), 15_000);
    return () => clearInterval(timer);
  }, []);
  return tick;
}

/** The current minute as a Date: a stable value for time bounds between ticks. */
export function useMinuteNow(): Date {
  const tick = useMinuteTick();
  return useMemo(() => new Date(tick * 60_000), [tick]);
}
