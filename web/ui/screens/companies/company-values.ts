import type { CompanyListRow } from '../../../data/records/companies';

export function filterCompanies(companies: readonly CompanyListRow[], search: string): CompanyListRow[] {
  const query = search.trim().toLowerCase();
  if (query === '') return [...companies];
  return companies.filter(
    (company) => (company.name ?? '').toLowerCase().includes(query) || (company.industry ?? '').toLowerCase().includes(query),
  );
}

/** The link of a stored website: as stored with an http(s) scheme in any letter case, else https:// before it. */
export function websiteHref(website: string): string {
  return /^https?:\/\//i.test(website) ? website : `https://${website}`;
}
