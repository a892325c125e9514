import { column, Schema, Table } from '@powersync/common';

// Every table also has the text primary key `id`, which the sync library adds itself.
const T = column.text;
const I = column.integer;
const R = column.real;

const Task = new Table(
  {
    title: T, description: T, status: T, priority: T, dueDate: T, completedAt: T, createdAt: T, updatedAt: T,
    organizationId: T, projectId: T, parentId: T, isVisibleToClient: I, estimateHours: R, reminderAt: T,
    reminderLeadMinutes: I, reminderNotified: I, recurrence: T, assigneeIds: T,
  },
  { indexes: { by_project: ['projectId'], by_status: ['status'] } },
);

const TaskReminder = new Table(
  { leadMinutes: I, remindAt: T, notified: I, repeatEvery: T, organizationId: T, taskId: T, createdAt: T },
  { indexes: { by_task: ['taskId'] } },
);

const Project = new Table(
  {
    name: T, description: T, status: T, progress: I, startDate: T, dueDate: T, organizationId: T, companyId: T,
    contactId: T, dealId: T, budget: R, budgetCurrency: T, budgetOriginal: R, createdAt: T, updatedAt: T,
  },
  { indexes: { by_company: ['companyId'] } },
);

const User = new Table({
  name: T, email: T, role: T, organizationId: T, isActive: I, monthlyRevenueGoal: R, hourlyRate: R, jobTitle: T,
  responsibilities: T,
});

const Company = new Table({
  name: T, industry: T, website: T, phone: T, address: T, organizationId: T, createdAt: T, updatedAt: T,
});

const Contact = new Table(
  {
    firstName: T, lastName: T, email: T, phone: T, position: T, organizationId: T, companyId: T, createdAt: T,
    updatedAt: T,
  },
  { indexes: { by_company: ['companyId'] } },
);

const Pipeline = new Table({ name: T, isDefault: I, order: I, organizationId: T, createdAt: T, updatedAt: T });

const Stage = new Table(
  { name: T, color: T, order: I, type: T, probability: R, organizationId: T, pipelineId: T },
  { indexes: { by_pipeline: ['pipelineId'] } },
);

const Deal = new Table(
  {
    title: T, description: T, comment: T, budget: R, budgetCurrency: T, budgetOriginal: R, wonAt: T, closedAt: T,
    stageChangedAt: T, expectedCloseAt: T, lostReason: T, organizationId: T, pipelineId: T, stageId: T, ownerId: T,
    companyId: T, contactId: T, customFields: T, createdAt: T, updatedAt: T,
  },
  { indexes: { by_stage: ['stageId'], by_pipeline: ['pipelineId'] } },
);

const DealItem = new Table(
  { name: T, quantity: I, price: R, order: I, organizationId: T, dealId: T, serviceItemId: T },
  { indexes: { deal: ['dealId'] } },
);

const Lead = new Table(
  {
    name: T, email: T, phone: T, source: T, status: T, message: T, campaign: T, score: I, scoreReason: T,
    organizationId: T, ownerId: T, contactId: T, convertedDealId: T, createdAt: T, updatedAt: T,
  },
  { indexes: { by_status: ['status'] } },
);

const ChecklistItem = new Table(
  { text: T, isDone: I, order: I, organizationId: T, taskId: T, createdAt: T },
  { indexes: { by_task: ['taskId'] } },
);

const TaskComment = new Table(
  { body: T, authorId: T, authorName: T, organizationId: T, taskId: T, createdAt: T },
  { indexes: { by_task: ['taskId'] } },
);

const TimeLog = new Table(
  {
    description: T, durationSeconds: I, startedAt: T, endedAt: T, isManual: I, organizationId: T, taskId: T,
    userId: T, createdAt: T, updatedAt: T,
  },
  { indexes: { by_task: ['taskId'] } },
);

const DealActivity = new Table(
  { type: T, message: T, isPinned: I, authorName: T, organizationId: T, dealId: T, createdAt: T },
  { indexes: { by_deal: ['dealId'] } },
);

const CustomFieldDef = new Table({
  entity: T, fieldKey: T, label: T, type: T, options: T, order: I, organizationId: T, createdAt: T,
});

const AutomationRule = new Table({
  name: T, isActive: I, triggerType: T, triggerValue: T, actionType: T, actionUserId: T, actionConfig: T,
  conditions: T, organizationId: T, createdAt: T, updatedAt: T,
});

const ServiceItem = new Table({ name: T, sku: T, unit: T, price: R, organizationId: T, createdAt: T });

const Invoice = new Table(
  {
    number: T, status: T, issueDate: T, dueDate: T, notes: T, recurring: I, recurringSourceId: T, companyId: T,
    organizationId: T, createdAt: T, updatedAt: T,
  },
  { indexes: { by_company: ['companyId'] } },
);

const InvoiceItem = new Table(
  { name: T, quantity: I, price: R, invoiceId: T, organizationId: T },
  { indexes: { by_invoice: ['invoiceId'] } },
);

const InvoicePayment = new Table(
  { amount: R, paidAt: T, note: T, invoiceId: T, organizationId: T },
  { indexes: { by_invoice: ['invoiceId'] } },
);

const TaskTemplate = new Table({ name: T, organizationId: T, createdAt: T, updatedAt: T });

const TaskTemplateItem = new Table(
  { title: T, priority: T, estimateHours: R, order: I, templateId: T, organizationId: T },
  { indexes: { by_template: ['templateId'] } },
);

export const AppSchema = new Schema({
  Task, TaskReminder, Project, User, Company, Contact, Pipeline, Stage, Deal, DealItem, Lead, ChecklistItem,
  TaskComment, TimeLog, DealActivity, CustomFieldDef, AutomationRule, ServiceItem, Invoice, InvoiceItem,
  InvoicePayment, TaskTemplate, TaskTemplateItem,
});

export type AppDatabaseTypes = (typeof AppSchema)['types'];
