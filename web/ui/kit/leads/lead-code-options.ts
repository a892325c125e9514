import { LEAD_SOURCES, LEAD_SOURCE_LABELS, LEAD_STATUSES, LEAD_STATUS_LABELS } from '../../../shared/lead-codes';
import type { CodeOptions } from '../code-select';

/** The choices of a lead status select, in table order. */
export const LEAD_STATUS_OPTIONS: CodeOptions = LEAD_STATUSES.map((code) => [code, LEAD_STATUS_LABELS[code]]);

/** The choices of the lead source select, in table order. */
export const LEAD_SOURCE_OPTIONS: CodeOptions = LEAD_SOURCES.map((code) => [code, LEAD_SOURCE_LABELS[code]]);
