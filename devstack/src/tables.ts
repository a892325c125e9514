// The 23 synchronised tables with their declared columns, exactly as the client declares them.
// Every name that reaches SQL is looked up here first.

export type ColumnType = 'TEXT' | 'INTEGER' | 'REAL';
export type TableDef = { name: string; columns: Record<string, ColumnType>; indexes: string[] };

const T = 'TEXT' as const;
const I = 'INTEGER' as const;
const R = 'REAL' as const;

function table(name: string, columns: Record<string, ColumnType>, indexes: string[] = []): TableDef {
  return { name, columns, indexes: ['organizationId', ...indexes.filter((c) => c !== 'organizationId')] };
}

export const TABLES: readonly TableDef[] = [
  table('Task', {
    title: T, description: T, status: T, priority: T, dueDate: T, completedAt: T, createdAt: T, updatedAt: T,
    organizationId: T, projectId: T, parentId: T, isVisibleToClient: I, estimateHours: R, reminderAt: T,
    reminderLeadMinutes: I, reminderNotified: I, recurrence: T, assigneeIds: T,
  }, ['projectId', 'parentId']),
  table('TaskReminder', {
    leadMinutes: I, remindAt: T, notified: I, repeatEvery: T, organizationId: T, taskId: T, createdAt: T,
  }, ['taskId']),
  table('Project', {
    name: T, description: T, status: T, progress: I, startDate: T, dueDate: T, organizationId: T, companyId: T,
    contactId: T, dealId: T, budget: R, budgetCurrency: T, budgetOriginal: R, createdAt: T, updatedAt: T,
  }),
  table('User', {
    name: T, email: T, role: T, organizationId: T, isActive: I, monthlyRevenueGoal: R, hourlyRate: R, jobTitle: T,
    responsibilities: T,
  }),
  table('Company', {
    name: T, industry: T, website: T, phone: T, address: T, organizationId: T, createdAt: T, updatedAt: T,
  }),
  table('Contact', {
    firstName: T, lastName: T, email: T, phone: T, position: T, organizationId: T, companyId: T, createdAt: T,
    updatedAt: T,
  }, ['companyId']),
  table('Pipeline', { name: T, isDefault: I, order: I, organizationId: T, createdAt: T, updatedAt: T }),
  table('Stage', {
    name: T, color: T, order: I, type: T, probability: R, organizationId: T, pipelineId: T,
  }, ['pipelineId']),
  table('Deal', {
    title: T, description: T, comment: T, budget: R, budgetCurrency: T, budgetOriginal: R, wonAt: T, closedAt: T,
    stageChangedAt: T, expectedCloseAt: T, lostReason: T, organizationId: T, pipelineId: T, stageId: T, ownerId: T,
    companyId: T, contactId: T, customFields: T, createdAt: T, updatedAt: T,
  }),
  table('DealItem', {
    name: T, quantity: I, price: R, order: I, organizationId: T, dealId: T, serviceItemId: T,
  }, ['dealId']),
  table('Lead', {
    name: T, email: T, phone: T, source: T, status: T, message: T, campaign: T, score: I, scoreReason: T,
    organizationId: T, ownerId: T, contactId: T, convertedDealId: T, createdAt: T, updatedAt: T,
  }),
  table('ChecklistItem', { text: T, isDone: I, order: I, organizationId: T, taskId: T, createdAt: T }, ['taskId']),
  table('TaskComment', {
    body: T, authorId: T, authorName: T, organizationId: T, taskId: T, createdAt: T,
  }, ['taskId']),
  table('TimeLog', {
    description: T, durationSeconds: I, startedAt: T, endedAt: T, isManual: I, organizationId: T, taskId: T,
    userId: T, createdAt: T, updatedAt: T,
  }, ['taskId']),
  table('DealActivity', {
    type: T, message: T, isPinned: I, authorName: T, organizationId: T, dealId: T, createdAt: T,
  }, ['dealId']),
  table('CustomFieldDef', {
    entity: T, fieldKey: T, label: T, type: T, options: T, order: I, organizationId: T, createdAt: T,
  }),
  table('AutomationRule', {
    name: T, isActive: I, triggerType: T, triggerValue: T, actionType: T, actionUserId: T, actionConfig: T,
    conditions: T, organizationId: T, createdAt: T, updatedAt: T,
  }),
  table('ServiceItem', { name: T, sku: T, unit: T, price: R, organizationId: T, createdAt: T }),
  table('Invoice', {
    number: T, status: T, issueDate: T, dueDate: T, notes: T, recurring: I, recurringSourceId: T, companyId: T,
    organizationId: T, createdAt: T, updatedAt: T,
  }),
  table('InvoiceItem', { name: T, quantity: I, price: R, invoiceId: T, organizationId: T }),
  table('InvoicePayment', { amount: R, paidAt: T, note: T, invoiceId: T, organizationId: T }),
  table('TaskTemplate', { name: T, organizationId: T, createdAt: T, updatedAt: T }),
  table('TaskTemplateItem', {
    title: T, priority: T, estimateHours: R, order: I, templateId: T, organizationId: T,
  }),
];

/** Who may upload a change: the screens' role rules, which the backend enforces as well. */
export type WriteGate = 'managers' | 'admins' | 'backend';
export const GATE_ROLES: Readonly<Record<WriteGate, ReadonlySet<string>>> = {
  managers: new Set(['OWNER', 'ADMIN', 'MANAGER']),
  admins: new Set(['OWNER', 'ADMIN']),
  backend: new Set(),
};

const managed = { PUT: 'managers', PATCH: 'managers', DELETE: 'managers' } as const;

/**
 * The gate of each operation of a client's upload, by table. A table not listed is open to every member: stages
 * (the stage editor is everyone's), custom fields, automation rules, tasks, deals, projects, time entries...
 */
export const WRITE_RULES: Readonly<Record<string, Readonly<Record<'PUT' | 'PATCH' | 'DELETE', WriteGate>>>> = {
  Pipeline: managed,
  ServiceItem: managed,
  Invoice: managed,
  InvoiceItem: managed,
  InvoicePayment: managed,
  TaskTemplate: managed,
  TaskTemplateItem: managed,
  // People join and leave through the backend; the team dialog changes three columns of a user (write.ts).
  User: { PUT: 'backend', PATCH: 'admins', DELETE: 'backend' },
};

const byName = new Map(TABLES.map((t) => [t.name, t]));

/** The table's definition, or undefined for any name that is not one of the 23. */
export function findTable(name: unknown): TableDef | undefined {
  return typeof name === 'string' ? byName.get(name) : undefined;
}

export function hasColumn(def: TableDef, column: string): boolean {
  return Object.prototype.hasOwnProperty.call(def.columns, column);
}

/** Quotes a name taken from the fixed list above; refuses anything else. */
export function quoteName(name: string): string {
  if (!/^[A-Za-z][A-Za-z0-9]*$/.test(name)) throw new Error(`unexpected name ${name}`);
  return `"${name}"`;
}

/** Tables of the early bucket: what every screen needs before the bulk arrives. */
export const CORE_TABLES = new Set(['User', 'Pipeline', 'Stage', 'CustomFieldDef']);
