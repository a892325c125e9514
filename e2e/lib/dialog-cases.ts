// The edit dialogs, one row each, for the tables of tests that open every one of them.
import { FIRST_STAGE_ID, PIPELINE_ID, recordUuid, type Row } from './records';

export type DialogCase = {
  tab: string;
  table: string;
  row: Row;
  /** The row's edit button on its screen. */
  edit: string;
  title: string;
  /** A field to type into before the record goes. */
  field: string;
  notice: string;
  success: string;
  /** Rows the screen needs first (a deal's pipeline). */
  needsPipeline?: boolean;
};

const id = (n: number) => recordUuid(9, n);

export const DIALOG_CASES: DialogCase[] = [
  {
    tab: 'leads', table: 'Lead', row: { id: id(1), name: 'Ирина', source: 'OTHER', status: 'NEW' },
    edit: 'Редактировать', title: 'Редактировать лид', field: 'Имя',
    notice: 'Лид удалён на другом устройстве: сохранить изменения нельзя.', success: 'Лид обновлён',
  },
  {
    tab: 'companies', table: 'Company', row: { id: id(2), name: 'Ромашка' },
    edit: 'Редактировать', title: 'Редактировать компанию', field: 'Название',
    notice: 'Компания удалена на другом устройстве: сохранить изменения нельзя.', success: 'Компания обновлена',
  },
  {
    tab: 'contacts', table: 'Contact', row: { id: id(3), firstName: 'Анна' },
    edit: 'Редактировать', title: 'Редактировать контакт', field: 'Имя',
    notice: 'Контакт удалён на другом устройстве: сохранить изменения нельзя.', success: 'Контакт обновлён',
  },
  {
    tab: 'projects', table: 'Project', row: { id: id(4), name: 'Сайт', status: 'ACTIVE', createdAt: '2026-01-01T00:00:00.000Z' },
    edit: 'Редактировать', title: 'Редактировать проект', field: 'Название',
    notice: 'Проект удалён на другом устройстве: сохранить изменения нельзя.', success: 'Проект обновлён',
  },
  {
    tab: 'tasks', table: 'Task', row: { id: id(5), title: 'Позвонить', status: 'TODO', priority: 'MEDIUM', createdAt: '2026-01-01T00:00:00.000Z' },
    edit: 'Редактировать', title: 'Редактировать задачу', field: 'Название',
    notice: 'Задача удалена на другом устройстве: сохранить изменения нельзя.', success: 'Задача обновлена',
  },
  {
    tab: 'deals', table: 'Deal', row: { id: id(6), title: 'Поставка', stageId: FIRST_STAGE_ID, pipelineId: PIPELINE_ID },
    edit: 'Редактировать', title: 'Редактировать сделку', field: 'Название', needsPipeline: true,
    notice: 'Сделка удалена на другом устройстве: сохранить изменения нельзя.', success: 'Сделка обновлена',
  },
  {
    tab: 'catalog', table: 'ServiceItem', row: { id: id(7), name: 'Аудит', price: 1000 },
    edit: 'Редактировать', title: 'Позиция каталога', field: 'Название',
    notice: 'Позиция удалена на другом устройстве: сохранить изменения нельзя.', success: 'Сохранено',
  },
  {
    tab: 'automations', table: 'AutomationRule',
    row: { id: id(8), name: 'Уведомить', isActive: 1, triggerType: 'TASK_STATUS_CHANGED', triggerValue: 'DONE', actionType: 'NOTIFY_USER' },
    edit: 'Редактировать', title: 'Правило', field: 'Название',
    notice: 'Правило удалено на другом устройстве: сохранить изменения нельзя.', success: 'Правило обновлено',
  },
  {
    tab: 'timesheets', table: 'TimeLog', row: { id: id(9), durationSeconds: 600, startedAt: new Date(Date.now() - 3_600_000).toISOString(), isManual: 1 },
    edit: 'Изменить запись', title: 'Изменить запись времени', field: 'Описание',
    notice: 'Запись удалена на другом устройстве: сохранить изменения нельзя.', success: 'Запись обновлена',
  },
];
