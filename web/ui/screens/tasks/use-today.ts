import { useEffect, useState } from 'react';
import { todayLocalMidnightIso } from '../../kit/dates';

// Today's local midnight, moved on by a minute tick so the overdue marks follow the clock past midnight.
export function useTodayMidnightIso(): string {
  const [today, setToday] = useState(() => todayLocalMidnightIso());
  useEffect(() => {
    const timer = setInterval(() => setToday(todayLocalMidnightIso()), 15_000);
    return () => clearInterval(timer);
  }, []);
  return today;
}
