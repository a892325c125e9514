// Read statements of the deals board. The default pipeline is always the one resolver's.
import { DEFAULT_PIPELINE_ID_SQL } from './pipelines-sql';

/** Stages of the default pipeline, every type, in stage order. */
export const BOARD_STAGES_SQL = `SELECT s.id, s.name, s.color, s."order", s.type, s.probability FROM "Stage" s
WHERE s.pipelineId = (${DEFAULT_PIPELINE_ID_SQL})
ORDER BY s."order" ASC, s.id ASC`;

const BOARD_DEALS_SELECT = `SELECT d.id, d.title, d.budget, d.budgetCurrency, d.stageId, d.stageChangedAt, d.expectedCloseAt,
  d.organizationId, d.companyId, d.contactId, d.ownerId, u.name AS ownerName, c.name AS companyName,
  TRIM(COALESCE(ct.firstName, '') || ' ' || COALESCE(ct.lastName, '')) AS contactName
FROM "Deal" d
LEFT JOIN "User" u ON u.id = d.ownerId
LEFT JOIN "Company" c ON c.id = d.companyId
LEFT JOIN "Contact" ct ON ct.id = d.contactId`;

/** Open deals of every pipeline, most recently updated first. */
export const OPEN_DEALS_SQL = `${BOARD_DEALS_SELECT}
WHERE d.closedAt IS NULL
ORDER BY d.updatedAt DESC, d.id ASC`;

/** Closed deals of every pipeline, most recently updated first. */
export const CLOSED_DEALS_SQL = `${BOARD_DEALS_SELECT}
WHERE d.closedAt IS NOT NULL
ORDER BY d.updatedAt DESC, d.id ASC`;

export const DEAL_PROJECTS_SQL = `SELECT dealId, id, progress FROM "Project" WHERE dealId IS NOT NULL`;

export const DEAL_CLOSED_AT_SQL = `SELECT closedAt FROM "Deal" WHERE id = ?`;
