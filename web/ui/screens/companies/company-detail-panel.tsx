import { useMemo } from 'react';
import { FolderKanban } from 'lucide-react';
import { useCompanyDeals, useCompanyProjects } from '../../../data/records/companies';
import { UiBadge } from '../../kit/badge';
import { LinkedDeals } from '../../kit/contacts/linked-deals';
import { effectiveProjectStatus, projectStatusLabel } from '../../../shared/project-statuses';
import { CompanyContactsBlock } from './company-contacts-block';

export type CompanyDetailPanelProps = {
  companyId: string;
  organizationId: string | null;
  onNavigate?: (tab: string, id?: string | null) => void;
};

export function CompanyDetailPanel({ companyId, organizationId, onNavigate }: CompanyDetailPanelProps) {
  const { deals } = useCompanyDeals(companyId);
  const { projects } = useCompanyProjects(companyId);
  const target = useMemo(() => ({ companyId, organizationId }), [companyId, organizationId]);
  const open = (tab: string) => (onNavigate ? (id: string) => onNavigate(tab, id) : undefined);
  const openProject = open('projects');

  return (
    <div data-slot="company-detail-panel" className="grid gap-4 border-t border-border px-3 py-3">
      <CompanyContactsBlock target={target} onOpenContact={open('contacts')} />
      <div className="grid gap-4 sm:grid-cols-2">
        <LinkedDeals deals={deals} onOpen={open('deals')} />
        <div data-slot="company-projects" className="grid content-start gap-1.5">
          <div className="flex items-center gap-1.5 text-xs font-medium text-muted-foreground">
            <FolderKanban className="size-3.5" aria-hidden="true" />
            Проекты ({projects.length})
          </div>
          {projects.length === 0 ? (
            <p className="text-xs text-muted-foreground">Нет проектов.</p>
          ) : (
            <ul className="grid gap-1 text-sm">
              {projects.map((project) => (
                <li key={project.id} data-slot="company-project" className="flex flex-wrap items-center gap-2">
                  {openProject ? (
                    <button type="button" title="Открыть проект" className="text-left hover:underline" onClick={() => openProject(project.id)}>
                      {project.name ?? ''}
                    </button>
                  ) : (
                    <span>{project.name ?? ''}</span>
                  )}
                  {typeof project.progress === 'number' && project.progress > 0 && (
                    <span className="text-xs text-muted-foreground tabular-nums">{project.progress}%</span>
                  )}
                  <UiBadge variant="outline">{projectStatusLabel(effectiveProjectStatus(project.status))}</UiBadge>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
