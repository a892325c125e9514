import { memo } from 'react';
import { ChevronDown, ChevronRight, Handshake, Pencil, Trash2 } from 'lucide-react';
import type { CompanyListRow } from '../../../data/records/companies';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { listTableColumns, type ListTableHead, type ListTableLayout } from '../../kit/list/list-table';
import type { ListRowState } from '../../kit/list/row-state';
import { samePropsWithRow } from '../../kit/list/row-equality';
import { mergeClasses } from '../../kit/merge-classes';
import { UiTableBody, UiTableCell, UiTableRow } from '../../kit/table';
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

const dash = (text: string | null) => text || '—';

export const CompanyRow = memo(function CompanyRow({ row: company, selected, expanded, onNavigate, ...on }: CompanyRowProps) {
  return (
    <UiTableBody data-company-id={company.id}>
      <UiTableRow data-slot="company-row" data-state={selected ? 'selected' : undefined}>
        <UiTableCell className="w-8">
          <input type="checkbox" aria-label="Выбрать компанию" checked={selected} onChange={() => on.onToggleSelected(company.id)} />
        </UiTableCell>
        <UiTableCell>
          <button
            type="button"
            data-slot="company-name"
            aria-expanded={expanded}
            className="flex items-center gap-1 text-left font-medium"
            onClick={() => on.onExpand(expanded ? null : company.id)}
          >
            {expanded ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
            {company.name ?? ''}
          </button>
        </UiTableCell>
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
        <UiTableCell className={mergeClasses('w-0 whitespace-nowrap text-right')}>
          <UiButton variant="ghost" size="icon" title="Создать сделку" aria-label="Создать сделку" onClick={() => on.onCreateDeal(company.id)}>
            <Handshake />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Редактировать" onClick={() => on.onEdit(company.id)}>
            <Pencil />
          </UiButton>
          <UiButton variant="ghost" size="icon" aria-label="Удалить" onClick={() => on.onDelete(company.id)}>
            <Trash2 />
          </UiButton>
        </UiTableCell>
      </UiTableRow>
      {expanded && (
        <UiTableRow className="hover:bg-transparent">
          <UiTableCell colSpan={COMPANY_COLUMNS} className="p-0">
            <CompanyDetailPanel companyId={company.id} organizationId={company.organizationId} onNavigate={onNavigate} />
          </UiTableCell>
        </UiTableRow>
      )}
    </UiTableBody>
  );
}, samePropsWithRow);
