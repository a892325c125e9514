import { useEffect, useState } from 'react';

const minuteOf = (ms: number) => Math.floor(ms / 60_000) * 60_000;

/** The current time cut to the minute, refreshed by a tick: stable bounds for live queries and filters. */
export function useMinuteNow(): number {
  const [now, setNow] = useState(() => minuteOf(Date.now()));
  useEffect(() => {
    const timer = setInterval(() => setNow(minuteOf(Date.now())), 15_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
