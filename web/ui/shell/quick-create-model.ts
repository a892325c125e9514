// Rows written by the quick-create dialog, built without touching the database.
import { parseUserNumber } from '../kit/numbers';
import type { DefaultPipeline } from '../../data/records/pipelines';
import type { QuickCreateMode } from './shortcuts';

export const QUICK_CREATE_TITLES: Record<QuickCreateMode, string> = {
  task: 'Новая задача',
  deal: 'Новая сделка',
  lead: 'Новый лид',
};

export const QUICK_CREATE_GOTO: Record<QuickCreateMode, 'tasks' | 'deals' | 'leads'> = {
  task: 'tasks',
  deal: 'deals',
  lead: 'leads',
};

export const NO_DEFAULT_PIPELINE = 'Нет воронки по умолчанию';

export type QuickCreateInput = {
  mode: QuickCreateMode;
  title: string;
  second: string;
  id: string;
  now: string;
  pipeline: DefaultPipeline | null;
  userId: string | null;
};

export type Statement = { sql: string; params: unknown[] };

export function buildQuickCreate(input: QuickCreateInput): { statement: Statement } | { error: string } {
  const title = input.title.trim();
  const { id, now } = input;
  if (input.mode === 'task') {
    return {
      statement: {
        sql: 'INSERT INTO "Task" (id, title, status, priority, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)',
        params: [id, title, 'TODO', 'MEDIUM', now, now],
      },
    };
  }
  if (input.mode === 'lead') {
    const email = input.second.trim();
    return {
      statement: {
        sql: 'INSERT INTO "Lead" (id, name, email, source, status, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)',
        params: [id, title, email === '' ? null : email, 'OTHER', 'NEW', now, now],
      },
    };
  }
  const { pipeline, userId } = input;
  if (!pipeline || !pipeline.stageId || !userId) return { error: NO_DEFAULT_PIPELINE };
  // A typed budget that is no number is refused rather than stored as NULL.
  const budget = parseUserNumber(input.second, 'money');
  if (!budget.ok) return { error: budget.message };
  return {
    statement: {
      sql:
        'INSERT INTO "Deal" (id, title, budget, budgetOriginal, budgetCurrency, stageChangedAt, organizationId, pipelineId, stageId, ownerId, createdAt, updatedAt) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      params: [id, title, budget.value, budget.value, 'RUB', now, pipeline.organizationId, pipeline.pipelineId, pipeline.stageId, userId, now, now],
    },
  };
}
