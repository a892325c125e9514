import { useMemo } from 'react';
import { useLiveQuery } from '../../data/org-database';
import type { PaletteRecordKind } from './palette-kinds';
import { paletteSearchStatement, toSearchRows, type SearchRow } from './palette-search';

function useKindSearch(kind: PaletteRecordKind, query: string, enabled: boolean): SearchRow[] {
  const statement = useMemo(() => paletteSearchStatement(kind, query, enabled), [kind, query, enabled]);
  const { data, error } = useLiveQuery(statement.sql, statement.params);
  return useMemo(() => (error ? [] : toSearchRows(data)), [data, error]);
}

// Seven live searches; a failed one leaves its kind empty.
export function usePaletteSearch(query: string, allowed: readonly PaletteRecordKind[]) {
  const deals = useKindSearch('deals', query, allowed.includes('deals'));
  const leads = useKindSearch('leads', query, allowed.includes('leads'));
  const companies = useKindSearch('companies', query, allowed.includes('companies'));
  const contacts = useKindSearch('contacts', query, allowed.includes('contacts'));
  const tasks = useKindSearch('tasks', query, allowed.includes('tasks'));
  const projects = useKindSearch('projects', query, allowed.includes('projects'));
  const invoices = useKindSearch('invoices', query, allowed.includes('invoices'));
  return useMemo(
    () => ({ deals, leads, companies, contacts, tasks, projects, invoices }),
    [deals, leads, companies, contacts, tasks, projects, invoices],
  );
}
