import { describe, expect, it } from 'vitest';
import { AppSchema } from '../schema';

describe('AppSchema', () => {
  const tables = AppSchema.tables;

  it('declares the 23 tables in order with 206 columns and 18 single-column ascending indexes', () => {
    expect(tables.map((t) => t.name)).toEqual([
      'Task', 'TaskReminder', 'Project', 'User', 'Company', 'Contact', 'Pipeline', 'Stage', 'Deal', 'DealItem', 'Lead',
      'ChecklistItem', 'TaskComment', 'TimeLog', 'DealActivity', 'CustomFieldDef', 'AutomationRule', 'ServiceItem',
      'Invoice', 'InvoiceItem', 'InvoicePayment', 'TaskTemplate', 'TaskTemplateItem',
    ]);
    expect(tables.reduce((n, t) => n + t.columns.length, 0)).toBe(206);
    const indexes = tables.flatMap((t) => t.indexes.map((i) => ({ t: t.name, i })));
    expect(indexes).toHaveLength(18);
    for (const { i } of indexes) {
      expect(i.columns).toHaveLength(1);
      expect(i.columns[0].ascending).toBe(true);
    }
  });

  it('names the indexes as the screens expect', () => {
    const names = Object.fromEntries(tables.map((t) => [t.name, t.indexes.map((i) => `${i.name}(${i.columns[0].name})`)]));
    expect(names.Task).toEqual(['by_project(projectId)', 'by_status(status)']);
    expect(names.DealItem).toEqual(['deal(dealId)']);
    expect(names.Deal).toEqual(['by_stage(stageId)', 'by_pipeline(pipelineId)']);
    expect(names.DealActivity).toEqual(['by_deal(dealId)']);
  });

  it('uses only TEXT, INTEGER and REAL, declares no id and sets no table option', () => {
    AppSchema.validate();
    for (const table of tables) {
      expect(table.columns.map((c) => c.name)).not.toContain('id');
      for (const c of table.columns) expect(['TEXT', 'INTEGER', 'REAL']).toContain(c.type);
      expect([table.localOnly, table.insertOnly, table.trackPrevious, table.trackMetadata, table.ignoreEmptyUpdates]).toEqual([
        false, false, false, false, false,
      ]);
      expect(table.viewName).toBe(table.name);
    }
  });

  it('gives Task its columns in declaration order', () => {
    expect(tables[0].columns.map((c) => `${c.name} ${c.type}`).join(', ')).toBe(
      'title TEXT, description TEXT, status TEXT, priority TEXT, dueDate TEXT, completedAt TEXT, createdAt TEXT, ' +
        'updatedAt TEXT, organizationId TEXT, projectId TEXT, parentId TEXT, isVisibleToClient INTEGER, ' +
        'estimateHours REAL, reminderAt TEXT, reminderLeadMinutes INTEGER, reminderNotified INTEGER, recurrence TEXT, ' +
        'assigneeIds TEXT',
    );
  });
});
