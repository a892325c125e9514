export type { CsvColumn, CsvRecord, CsvTable } from './csv-column';
export { detectCsvDelimiter, parseCsv } from './parse-csv';
export { UNMAPPED_COLUMN, autoMapCsvColumns, buildCsvRecords, normalizeCsvHeader, type CsvMapping } from './csv-mapping';
export { buildCsvText, escapeCsvCell, exportCsv } from './export-csv';
export { parseCsvDate } from './csv-date';
export { CsvImportDialog, type CsvImportDialogProps } from './csv-import-dialog';
export { CsvExchangeButtons, type CsvExchangeButtonsProps } from './csv-exchange-buttons';
