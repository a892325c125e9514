import type { LeadListRow } from '../../../data/records/leads';

export const ALL = 'ALL';

export type LeadFilters = { search: string; status: string; campaign: string };

export const INITIAL_LEAD_FILTERS: LeadFilters = { search: '', status: ALL, campaign: ALL };

/** The distinct non-empty campaigns, in locale order. */
export function campaignOptions(leads: readonly LeadListRow[]): string[] {
  const campaigns = new Set<string>();
  for (const lead of leads) if (lead.campaign) campaigns.add(lead.campaign);
  return [...campaigns].sort((a, b) => a.localeCompare(b));
}

/**
 * A campaign filter whose value is no longer offered returns to "all", for good: a lead of that
 * campaign arriving later does not turn it back on. The same object when nothing ends.
 */
export function endUnofferedCampaign(filters: LeadFilters, options: readonly string[]): LeadFilters {
  return filters.campaign === ALL || options.includes(filters.campaign) ? filters : { ...filters, campaign: ALL };
}

export function filterLeads(leads: readonly LeadListRow[], filters: LeadFilters): LeadListRow[] {
  const query = filters.search.trim().toLowerCase();
  return leads.filter((lead) => {
    if (filters.status !== ALL && lead.status !== filters.status) return false;
    if (filters.campaign !== ALL && lead.campaign !== filters.campaign) return false;
    if (query === '') return true;
    return [lead.name, lead.email, lead.phone].some((text) => !!text && text.toLowerCase().includes(query));
  });
}

/** The row's heading: name, else e-mail, else phone. */
export function leadTitle(lead: Pick<LeadListRow, 'name' | 'email' | 'phone'>): string {
  return lead.name || lead.email || lead.phone || 'Без имени';
}

/** E-mail, phone and the source code as stored, those present. */
export function leadSubline(lead: Pick<LeadListRow, 'email' | 'phone' | 'source'>): string {
  return [lead.email, lead.phone, lead.source].filter((part) => !!part).join(' · ');
}
