import { useEffect, useState } from 'react';
import { localDateText } from './dates';

/** Today's local calendar date (yyyy-mm-dd), moved on by a tick so it follows the clock past midnight. */
export function useLocalToday(): string {
  const [today, setToday] = useState(() => localDateText(new Date()));
  useEffect(() => {
    const timer = setInterval(() => setToday(localDateText(new Date())), 15_000);
    return () => clearInterval(timer);
  }, []);
  return today;
}
