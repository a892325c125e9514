// The nineteen tabs of the main window, in the order of the sidebar data and the palette.
import type { ReactNode } from 'react';
import {
  Building2,
  CalendarDays,
  ChartColumn,
  ClipboardList,
  Clock,
  Contact,
  FolderKanban,
  Gauge,
  GitBranch,
  Handshake,
  Inbox,
  LayoutDashboard,
  ListTodo,
  Package,
  Receipt,
  Settings,
  Sun,
  Users,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { DealsScreen } from '../screens/deals/deals-screen';
import { PipelinesScreen } from '../screens/pipelines/pipelines-screen';
import { AnalyticsScreen } from '../screens/analytics/analytics-screen';
import { DashboardScreen } from '../screens/dashboard/dashboard-screen';
import { MyDayScreen } from '../screens/my-day/my-day-screen';
import { AutomationsScreen } from '../screens/automations/automations-screen';
import { CatalogScreen } from '../screens/catalog/catalog-screen';
import { InvoicesScreen } from '../screens/invoices/invoices-screen';
import { SettingsScreen } from '../screens/settings/settings-screen';
import { CompaniesScreen } from '../screens/companies/companies-screen';
import { ContactsScreen } from '../screens/contacts/contacts-screen';
import { LeadsScreen } from '../screens/leads/leads-screen';
import { TasksScreen } from '../screens/tasks/tasks-screen';
import { TeamScreen } from '../screens/team/team-screen';
import { ProjectsScreen } from '../screens/projects/projects-screen';
import { TimesheetsScreen } from '../screens/timesheets/timesheets-screen';
import { TemplatesScreen } from '../screens/templates/templates-screen';
import { CalendarScreen } from '../screens/calendar/calendar-screen';
import { WorkloadScreen } from '../screens/workload/workload-screen';
import { TAB_KEYS, TAB_LABELS, type TabKey } from './tabs';

export type OpenTarget = { id: string; n: number };
export type NavigateFn = (tab: string, id?: string | null) => void;
export type TabRenderProps = { onNavigate: NavigateFn; openTarget: OpenTarget | null };

export type AppTab = { key: TabKey; label: string; icon: LucideIcon; render: (props: TabRenderProps) => ReactNode };

const TAB_ICONS: Record<TabKey, LucideIcon> = {
  dashboard: LayoutDashboard,
  myday: Sun,
  analytics: ChartColumn,
  tasks: ListTodo,
  projects: FolderKanban,
  calendar: CalendarDays,
  timesheets: Clock,
  workload: Gauge,
  templates: ClipboardList,
  deals: Handshake,
  leads: Inbox,
  pipelines: GitBranch,
  catalog: Package,
  invoices: Receipt,
  automations: Zap,
  companies: Building2,
  contacts: Contact,
  team: Users,
  settings: Settings,
};

const TAB_SCREENS: Record<TabKey, AppTab['render']> = {
  tasks: ({ openTarget }) => <TasksScreen openTarget={openTarget} />,
  dashboard: ({ onNavigate }) => <DashboardScreen onNavigate={onNavigate} />,
  myday: ({ onNavigate }) => <MyDayScreen onNavigate={onNavigate} />,
  analytics: () => <AnalyticsScreen />,
  leads: ({ onNavigate, openTarget }) => <LeadsScreen onNavigate={onNavigate} openTarget={openTarget} />,
  companies: ({ onNavigate, openTarget }) => <CompaniesScreen onNavigate={onNavigate} openTarget={openTarget} />,
  contacts: ({ onNavigate, openTarget }) => <ContactsScreen onNavigate={onNavigate} openTarget={openTarget} />,
  deals: ({ onNavigate, openTarget }) => <DealsScreen onNavigate={onNavigate} openTarget={openTarget} />,
  pipelines: () => <PipelinesScreen />,
  catalog: () => <CatalogScreen />,
  invoices: ({ openTarget }) => <InvoicesScreen openTarget={openTarget} />,
  automations: () => <AutomationsScreen />,
  team: () => <TeamScreen />,
  settings: () => <SettingsScreen />,
  projects: ({ onNavigate, openTarget }) => <ProjectsScreen onNavigate={onNavigate} openTarget={openTarget} />,
  timesheets: () => <TimesheetsScreen />,
  templates: () => <TemplatesScreen />,
  calendar: ({ onNavigate }) => <CalendarScreen onNavigate={onNavigate} />,
  workload: ({ onNavigate }) => <WorkloadScreen onNavigate={onNavigate} />,
};

export const APP_TABS: readonly AppTab[] = TAB_KEYS.map((key) => ({
  key,
  label: TAB_LABELS[key],
  icon: TAB_ICONS[key],
  render: TAB_SCREENS[key],
}));

export function appTab(key: TabKey): AppTab {
  return APP_TABS.find((tab) => tab.key === key) ?? APP_TABS[0];
}
