import { useEffect, useState } from 'react';

const MINUTE_MS = 60_000;

const minuteOf = (time: number) => Math.floor(time / MINUTE_MS) * MINUTE_MS;

// The current time at minute steps, so the board's time marks follow the clock
// without re-rendering it more often than the marks can change.
export function useNowMinute(): number {
  const [now, setNow] = useState(() => minuteOf(Date.now()));
  useEffect(() => {
    const timer = setInterval(() => setNow((current) => {
      const next = minuteOf(Date.now());
      return next === current ? current : next;
    }), 15_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
