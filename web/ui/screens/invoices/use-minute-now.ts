import { useEffect, useState } from 'react';

const minuteIso = () => new Date(Math.floor(Date.now() / 60_000) * 60_000).toISOString();

// The current instant at minute granularity: overdue marks move on without re-running queries each render.
export function useMinuteNowIso(): string {
  const [now, setNow] = useState(minuteIso);
  useEffect(() => {
    const timer = setInterval(() => setNow(minuteIso()), 15_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
