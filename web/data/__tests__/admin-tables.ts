// Plain tables for the catalog, invoice, team and rule queries, on top of the memory database.
import type { MemoryDatabase } from './sqlite-memory';

const TABLES: Record<string, string[]> = {
  ServiceItem: ['name', 'sku', 'unit', 'price', 'organizationId', 'createdAt'],
  DealItem: ['name', 'quantity', 'price', 'order', 'organizationId', 'dealId', 'serviceItemId'],
  Company: ['name'],
  Invoice: ['number', 'status', 'issueDate', 'dueDate', 'notes', 'recurring', 'companyId', 'organizationId', 'createdAt', 'updatedAt'],
  InvoiceItem: ['name', 'quantity', 'price', 'invoiceId', 'organizationId'],
  InvoicePayment: ['amount', 'paidAt', 'note', 'invoiceId', 'organizationId'],
  Deal: ['title', 'budget', 'budgetCurrency', 'wonAt', 'ownerId'],
};

export async function addAdminTables(db: MemoryDatabase): Promise<void> {
  for (const [table, columns] of Object.entries(TABLES)) {
    await db.execute(`CREATE TABLE "${table}" (id TEXT PRIMARY KEY NOT NULL, ${columns.map((c) => `"${c}"`).join(', ')})`);
  }
  for (const column of ['jobTitle', 'hourlyRate', 'monthlyRevenueGoal']) await db.execute(`ALTER TABLE "User" ADD COLUMN "${column}"`);
}

export async function insertRows(db: MemoryDatabase, table: string, rows: Record<string, unknown>[]): Promise<void> {
  for (const row of rows) {
    const columns = Object.keys(row);
    await db.execute(
      `INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
      Object.values(row),
    );
  }
}
