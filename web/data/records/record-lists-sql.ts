// The three list queries on their own, so a benchmark can run them outside the screens.

export const LEADS_LIST_SQL = `SELECT l.id, l.name, l.email, l.phone, l.source, l.status, l.message, l.score, l.campaign,
  l.convertedDealId, TRIM(COALESCE(ct.firstName, '') || ' ' || COALESCE(ct.lastName, '')) AS contactName
FROM "Lead" l LEFT JOIN "Contact" ct ON ct.id = l.contactId
ORDER BY l.createdAt DESC`;

// The contact count comes from one grouped pass, not a subquery per company.
export const COMPANIES_LIST_SQL = `SELECT c.id, c.name, c.industry, c.phone, c.website, c.address, c.organizationId,
  COALESCE(n.contacts, 0) AS contacts
FROM "Company" c
LEFT JOIN (SELECT companyId, COUNT(*) AS contacts FROM "Contact" WHERE companyId IS NOT NULL GROUP BY companyId) n
  ON n.companyId = c.id
ORDER BY c.name COLLATE NOCASE ASC`;

export const CONTACTS_LIST_SQL = `SELECT ct.id, ct.firstName, ct.lastName, ct.email, ct.phone, ct.position, ct.companyId,
  c.name AS companyName
FROM "Contact" ct LEFT JOIN "Company" c ON c.id = ct.companyId
ORDER BY ct.firstName COLLATE NOCASE ASC, ct.lastName COLLATE NOCASE ASC`;
