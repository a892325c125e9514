import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { UploadIcon } from 'lucide-react';
import { UiButton } from '../kit/button';
import {
  UiDialog,
  UiDialogClose,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogTitle,
} from '../kit/dialog';
import { UiFileInput } from '../kit/file-input';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../kit/select';
import { toastError, toastSuccess } from '../kit/toast';
import type { CsvColumn, CsvImportProgress, CsvRecord, CsvTable } from './csv-column';
import { CsvRefusedError } from './csv-limits';
import { UNMAPPED_COLUMN, autoMapCsvColumns, buildCsvRecords, type CsvMapping } from './csv-mapping';
import { nextTask } from './parse-csv';
import { readCsvFile } from './read-csv-file';

export type CsvImportDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: string;
  /** The fields to fill, in display order. */
  fields: readonly CsvColumn[];
  /** Stores the records (in one transaction), telling its progress, and resolves to how many it created. */
  onImport: (records: CsvRecord[], onProgress: CsvImportProgress) => Promise<number>;
};

type LoadedFile = {
  name: string;
  header: string[];
  rows: CsvTable;
};

const DEFAULT_DESCRIPTION = 'Выберите CSV-файл. Первая строка — заголовки колонок.';

export function CsvImportDialog({ open, onOpenChange, ...props }: CsvImportDialogProps) {
  // Each session of the dialog is one mount of its body: a reset is a fresh mount, and a file
  // still being read when the dialog closes lands in a body that no longer exists.
  const [session, setSession] = useState(0);

  const close = () => {
    setSession((current) => current + 1);
    onOpenChange(false);
  };

  const handleOpenChange = (next: boolean) => {
    if (next) onOpenChange(true);
    else close();
  };

  return (
    <UiDialog open={open} onOpenChange={handleOpenChange}>
      <UiDialogContent data-slot="csv-import-dialog" className="max-w-xl">
        <CsvImportBody key={session} {...props} onImported={close} />
      </UiDialogContent>
    </UiDialog>
  );
}

type CsvImportBodyProps = Omit<CsvImportDialogProps, 'open' | 'onOpenChange'> & {
  onImported: () => void;
};

function CsvImportBody({ title, description, fields, onImport, onImported }: CsvImportBodyProps) {
  const [file, setFile] = useState<LoadedFile | null>(null);
  const [mapping, setMapping] = useState<CsvMapping>({});
  const [busy, setBusy] = useState(false);
  // Whole percent of the records stored so far while an import runs.
  const [percent, setPercent] = useState<number | null>(null);
  const [readingFile, setReadingFile] = useState(false);
  // Remounts the file input on reset, so picking the same file again is noticed.
  const [inputKey, setInputKey] = useState(0);
  const importing = useRef(false);
  const mounted = useRef(true);
  const reading = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const reset = () => {
    reading.current += 1;
    setReadingFile(false);
    setFile(null);
    setMapping({});
    setInputKey((key) => key + 1);
  };

  const handleFileChange = async (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0];
    if (!chosen) return;
    reading.current += 1;
    const attempt = reading.current;
    // Only the latest pick of a body that is still shown may fill the dialog or complain.
    const current = () => mounted.current && reading.current === attempt;
    // The previous file is no longer the one chosen: it cannot be imported while this one is read.
    setFile(null);
    setReadingFile(true);
    try {
      const table = await readCsvFile(chosen, current);
      if (table === null || !current()) return;
      setReadingFile(false);
      if (table.length === 0) {
        toastError('Файл пуст');
        reset();
        return;
      }
      const header = table[0].map((cell) => cell.trim());
      setFile({ name: chosen.name, header, rows: table.slice(1) });
      setMapping(autoMapCsvColumns(header, fields));
    } catch (error) {
      if (!current()) return;
      if (error instanceof CsvRefusedError) {
        toastError(error.message);
      } else {
        console.error('[csv]', error);
        toastError('Не удалось прочитать файл');
      }
      reset();
    }
  };

  const handleProgress: CsvImportProgress = (done, total) => {
    if (mounted.current && total > 0) setPercent(Math.floor((done * 100) / total));
  };

  const handleImport = async () => {
    if (!file || file.rows.length === 0 || importing.current) return;
    importing.current = true;
    setBusy(true);
    try {
      // The busy button paints before the records of a large file are built.
      await nextTask();
      const created = await onImport(buildCsvRecords(file.rows, fields, mapping), handleProgress);
      // The records are stored even when the dialog was closed meanwhile, so the count is told.
      toastSuccess(`Импортировано: ${created}`);
      if (mounted.current) onImported();
    } catch (error) {
      console.error('[csv]', error);
      toastError('Не удалось импортировать');
    } finally {
      importing.current = false;
      if (mounted.current) {
        setBusy(false);
        setPercent(null);
      }
    }
  };

  return (
    <>
      <UiDialogHeader>
        <UiDialogTitle>{title}</UiDialogTitle>
        <UiDialogDescription>{description ?? DEFAULT_DESCRIPTION}</UiDialogDescription>
      </UiDialogHeader>
      <UiFileInput key={inputKey} accept=".csv,text/csv" onChange={handleFileChange} />
      {readingFile && <div className="text-sm text-muted-foreground">Чтение файла…</div>}
      {file && (
        <div className="grid gap-3">
          <div className="text-sm text-muted-foreground">
            Файл: {file.name} · строк: {file.rows.length}
          </div>
          <div className="text-sm font-medium">Соответствие колонок</div>
          <div className="grid gap-2">
            {fields.map((field) => (
              <div key={field.key} className="grid grid-cols-[8rem_1fr] items-center gap-2">
                <span className="truncate text-sm">{field.label}</span>
                <UiSelect
                  value={mapping[field.key] ?? UNMAPPED_COLUMN}
                  onValueChange={(value) => setMapping((current) => ({ ...current, [field.key]: value }))}
                >
                  <UiSelectTrigger aria-label={field.label}>
                    <UiSelectValue />
                  </UiSelectTrigger>
                  <UiSelectContent>
                    <UiSelectItem value={UNMAPPED_COLUMN}>— не импортировать —</UiSelectItem>
                    {file.header.map((cell, index) => (
                      <UiSelectItem key={index} value={String(index)}>
                        {cell === '' ? `Колонка ${index + 1}` : cell}
                      </UiSelectItem>
                    ))}
                  </UiSelectContent>
                </UiSelect>
              </div>
            ))}
          </div>
        </div>
      )}
      <UiDialogFooter>
        <UiDialogClose asChild>
          <UiButton variant="outline">Отмена</UiButton>
        </UiDialogClose>
        <UiButton onClick={handleImport} disabled={busy || !file || file.rows.length === 0}>
          <UploadIcon />
          {busy ? `Импорт… ${percent ?? 0} %` : 'Импортировать'}
        </UiButton>
      </UiDialogFooter>
    </>
  );
}
