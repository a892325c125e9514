import { memo } from 'react';
import type { CompanyListRow } from '../../../data/records/companies';
import { UiBadge } from '../../kit/badge';
import { listTableColumns, type ListTableHead, type ListTableLayout } from '../../kit/list/list-table';
import { RecordTableRow, type RecordRowLayout } from '../../kit/list/record-table-row';
import type { ListRowState } from '../../kit/list/row-state';
import { samePropsWithRow } from '../../kit/list/row-equality';
import { UiTableCell } from '../../kit/table';
import { CompanyDetailPanel } from './company-detail-panel';
import { websiteHref } from './company-values';

export type CompanyRowProps = ListRowState & {
  row: CompanyListRow;
  onNavigate?: (tab: string, id?: string | null) => void;
  onCreateDeal: (id: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

const COMPANY_HEADS: readonly ListTableHead[] = [
  { label: 'Название' },
  { label: 'Отрасль', className: 'hidden sm:table-cell' },
  { label: 'Телефон', className: 'hidden lg:table-cell' },
  { label: 'Сайт', className: 'hidden lg:table-cell' },
  { label: 'Контакты', className: 'hidden md:table-cell' },
];
export const COMPANY_COLUMNS = listTableColumns(COMPANY_HEADS);
// A row is one line high until it is measured.
const ROW_ESTIMATE_PX = 49;
export const COMPANY_TABLE: ListTableLayout<CompanyListRow> = { keyOf: (company) => company.id, keyAttribute: 'data-company-id', estimate: ROW_ESTIMATE_PX, heads: COMPANY_HEADS };

const COMPANY_ROW: RecordRowLayout = {
  keyAttribute: COMPANY_TABLE.keyAttribute,
  slot: 'company-row',
  nameSlot: 'company-name',
  selectLabel: 'Выбрать компанию',
  columns: COMPANY_COLUMNS,
};

const dash = (text: string | null) => text || '—';

export const CompanyRow = memo(function CompanyRow({ row: company, onNavigate, onCreateDeal, ...row }: CompanyRowProps) {
  return (
    <RecordTableRow
      {...row}
      layout={COMPANY_ROW}
      id={company.id}
      name={company.name ?? ''}
      detail={<CompanyDetailPanel companyId={company.id} organizationId={company.organizationId} onNavigate={onNavigate} />}
      onCreateDeal={() => onCreateDeal(company.id)}
    >
      <UiTableCell className="hidden sm:table-cell">{dash(company.industry)}</UiTableCell>
      <UiTableCell data-slot="company-phone" className="hidden whitespace-nowrap lg:table-cell">{dash(company.phone)}</UiTableCell>
      <UiTableCell className="hidden lg:table-cell">
        {company.website ? (
          <a href={websiteHref(company.website)} target="_blank" rel="noreferrer" className="text-primary hover:underline">
            {company.website}
          </a>
        ) : (
          '—'
        )}
      </UiTableCell>
      <UiTableCell className="hidden md:table-cell">
        <UiBadge variant="secondary">{company.contacts} конт.</UiBadge>
      </UiTableCell>
    </RecordTableRow>
  );
}, samePropsWithRow);
