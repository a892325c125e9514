// Bulk invoices of the large seed: thousands of invoices, each with a few lines and payments.

/** The part of the seed writer that these rows need. */
export type InvoiceSeedWriter = {
  put(table: string, key: string, row: Record<string, unknown>): string;
  at(days: number): string;
  day(days: number): string;
};

const SERVICES: readonly [string, number][] = [
  ['Внедрение CRM', 350000],
  ['Техническая поддержка', 45000],
  ['Обучение сотрудников', 6000],
  ['Лицензия на рабочее место', 12000],
  ['Аудит бизнес-процессов', 85000],
];

const STATUSES = ['DRAFT', 'SENT', 'PARTIALLY_PAID', 'PAID', 'OVERDUE'] as const;

export function seedLargeInvoices(s: InvoiceSeedWriter, rnd: () => number, companies: readonly string[], count = 3000): void {
  for (let i = 0; i < count; i++) {
    const issued = -Math.floor(rnd() * 365);
    const invoiceId = s.put('Invoice', `bulk:${i}`, {
      number: `СЧ-B-${String(i + 1).padStart(5, '0')}`,
      status: STATUSES[Math.floor(rnd() * STATUSES.length)],
      issueDate: s.day(issued),
      dueDate: rnd() < 0.8 ? s.day(issued + 14) : null,
      notes: null,
      recurring: 0,
      recurringSourceId: null,
      companyId: rnd() < 0.9 ? companies[Math.floor(rnd() * companies.length)] : null,
      createdAt: s.at(issued),
      updatedAt: s.at(issued + 1),
    });
    const lines = 1 + Math.floor(rnd() * 4);
    let total = 0;
    for (let l = 0; l < lines; l++) {
      const [name, price] = SERVICES[Math.floor(rnd() * SERVICES.length)]!;
      const quantity = 1 + Math.floor(rnd() * 5);
      total += quantity * price;
      s.put('InvoiceItem', `bulk:${i}:${l}`, { name, quantity, price, invoiceId });
    }
    const payments = Math.floor(rnd() * 3);
    for (let p = 0; p < payments; p++) {
      s.put('InvoicePayment', `bulk:${i}:${p}`, {
        amount: Math.round((total / 3) * 100) / 100,
        paidAt: s.at(issued + p + 1),
        note: 'Платёжное поручение',
        invoiceId,
      });
    }
  }
}
