// Each sum is grouped on its own before the join, so an invoice with several lines and
// several payments never counts a line once per payment. A line without a quantity counts
// once, as the editor counts it.
export const INVOICES_LIST_SQL = `SELECT i.id, i.number, i.status, i.issueDate, i.dueDate,
  c.name AS companyName,
  COALESCE(t.total, 0) AS total,
  COALESCE(p.paid, 0) AS paid
FROM "Invoice" i
LEFT JOIN "Company" c ON c.id = i.companyId
LEFT JOIN (SELECT invoiceId, SUM(COALESCE(quantity, 1) * COALESCE(price, 0)) AS total
  FROM "InvoiceItem" GROUP BY invoiceId) t ON t.invoiceId = i.id
LEFT JOIN (SELECT invoiceId, SUM(COALESCE(amount, 0)) AS paid
  FROM "InvoicePayment" GROUP BY invoiceId) p ON p.invoiceId = i.id
WHERE ? = '' OR i.number LIKE ? OR i.number LIKE ? OR i.number LIKE ? OR i.number LIKE ?
ORDER BY i.issueDate DESC, i.createdAt DESC`;
