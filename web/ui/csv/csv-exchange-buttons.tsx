import { Download, Upload } from 'lucide-react';
import { UiButton, UiButtonLabel } from '../kit/button';

export type CsvExchangeButtonsProps = {
  onImport: () => void;
  onExport: () => void;
  /** False while there is nothing to export. */
  canExport: boolean;
};

/** A list's "Импорт" and "Экспорт" buttons; their words give way to the icons on a narrow screen. */
export function CsvExchangeButtons({ onImport, onExport, canExport }: CsvExchangeButtonsProps) {
  return (
    <>
      <UiButton variant="outline" title="Импорт из CSV" onClick={onImport}>
        <Upload />
        <UiButtonLabel>Импорт</UiButtonLabel>
      </UiButton>
      <UiButton variant="outline" title="Экспорт в CSV" disabled={!canExport} onClick={onExport}>
        <Download />
        <UiButtonLabel>Экспорт</UiButtonLabel>
      </UiButton>
    </>
  );
}
