import { createHash } from 'node:crypto';
import type { Accounts } from './accounts.js';
import type { Row, Store } from './store.js';
import { seedLargeInvoices } from './seed-large-invoices.js';
import { findTable } from './tables.js';
import { seedLargeProduction } from './seed-large-production.js';

export type SeedName = 'demo' | 'empty' | 'large';
export const SEED_NAMES: readonly SeedName[] = ['demo', 'empty', 'large'];

export const DEMO_PASSWORD = 'demo1234';

/** Stable UUID-shaped ids, so that a reset gives the same records the same ids. */
export function seedId(key: string): string {
  const h = createHash('sha256').update(`norvane-seed:${key}`).digest('hex');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-a${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

export const DEMO_ORG_ID = seedId('org:vector');
export const SECOND_ORG_ID = seedId('org:list');

type Person = { key: string; name: string; email: string; role: string; jobTitle: string; rate: number; goal: number | null };

export const DEMO_PEOPLE: Person[] = [
  { key: 'owner', name: 'Анна Соколова', email: 'owner@demo.norvane.test', role: 'OWNER', jobTitle: 'Генеральный директор', rate: 5000, goal: 3000000 },
  { key: 'admin', name: 'Дмитрий Волков', email: 'admin@demo.norvane.test', role: 'ADMIN', jobTitle: 'Руководитель отдела продаж', rate: 3500, goal: 2000000 },
  { key: 'manager', name: 'Елена Морозова', email: 'manager@demo.norvane.test', role: 'MANAGER', jobTitle: 'Менеджер по работе с клиентами', rate: 2500, goal: 1200000 },
  { key: 'executor', name: 'Игорь Лебедев', email: 'executor@demo.norvane.test', role: 'EXECUTOR', jobTitle: 'Разработчик', rate: 2200, goal: null },
  { key: 'member', name: 'Ольга Кузнецова', email: 'member@demo.norvane.test', role: 'PROJECT_MEMBER', jobTitle: 'Дизайнер', rate: 2000, goal: null },
];

export const SECOND_ORG_PEOPLE: Person[] = [
  { key: 'list-owner', name: 'Павел Никитин', email: 'pavel@list.norvane.test', role: 'OWNER', jobTitle: 'Основатель студии', rate: 4000, goal: 1500000 },
  // The same person as the demo organisation's owner: one login, another user id here.
  { key: 'list-anna', name: 'Анна Соколова', email: 'owner@demo.norvane.test', role: 'ADMIN', jobTitle: 'Партнёр', rate: 5000, goal: null },
];

/** Deterministic pseudo-random numbers for the large seed (mulberry32). */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

class Seeder {
  private readonly now = Date.now();
  constructor(
    readonly store: Store,
    readonly accounts: Accounts,
    readonly orgId: string,
  ) {}

  put(table: string, key: string, row: Omit<Row, 'id'>): string {
    const id = seedId(`${this.orgId}:${table}:${key}`);
    this.store.putRow(findTable(table)!, { ...row, id, organizationId: this.orgId });
    return id;
  }

  /** ISO text of now plus a number of days (fractions allowed). */
  at(days: number): string {
    return new Date(this.now + days * 86400000).toISOString();
  }

  /** Local midnight of today plus n days, as date-only values are stored. */
  day(days: number): string {
    const d = new Date(this.now);
    d.setHours(0, 0, 0, 0);
    d.setDate(d.getDate() + days);
    return d.toISOString();
  }

  utcDay(days: number): string {
    const d = new Date(this.now + days * 86400000);
    return `${d.toISOString().slice(0, 10)}T00:00:00.000Z`;
  }

  people(list: Person[]): Record<string, string> {
    const ids: Record<string, string> = {};
    for (const p of list) {
      const userId = this.put('User', p.key, {
        name: p.name, email: p.email, role: p.role, isActive: 1, monthlyRevenueGoal: p.goal, hourlyRate: p.rate,
        jobTitle: p.jobTitle, responsibilities: null,
      });
      const accountId = this.accounts.addAccount(seedId(`account:${p.email}`), p.email, DEMO_PASSWORD);
      this.accounts.addMembership(accountId, userId, this.orgId);
      ids[p.key] = userId;
    }
    return ids;
  }

  notify(userId: string, key: string, title: string, body: string | null, link: string | null, ageMinutes: number, isRead = 0): void {
    this.store
      .stmt('INSERT OR REPLACE INTO notifications (id, userId, title, body, link, isRead, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?)')
      .run(seedId(`${this.orgId}:notification:${key}:${userId}`), userId, title, body, link, isRead, this.at(-ageMinutes / 1440));
  }
}

type StagePlan = [key: string, name: string, color: string, type: 'OPEN' | 'WON' | 'LOST', probability: number];

function pipeline(s: Seeder, key: string, name: string, isDefault: number, order: number, stages: StagePlan[]) {
  const pipelineId = s.put('Pipeline', key, { name, isDefault, order, createdAt: s.at(-120), updatedAt: s.at(-120) });
  const stageIds: Record<string, string> = {};
  stages.forEach(([stageKey, stageName, color, type, probability], i) => {
    // Stored as a fraction: the board shows it times 100, the forecast weighs budgets by it.
    stageIds[stageKey] = s.put('Stage', `${key}:${stageKey}`, { name: stageName, color, order: i, type, probability: probability / 100, pipelineId });
  });
  return { pipelineId, stageIds };
}

const MAIN_STAGES: StagePlan[] = [
  ['new', 'Новая заявка', '#64748b', 'OPEN', 10],
  ['qualify', 'Квалификация', '#0ea5e9', 'OPEN', 25],
  ['offer', 'Коммерческое предложение', '#8b5cf6', 'OPEN', 50],
  ['talks', 'Переговоры', '#f59e0b', 'OPEN', 75],
  ['won', 'Сделка заключена', '#10b981', 'WON', 100],
  ['lost', 'Сделка сорвалась', '#ef4444', 'LOST', 0],
];

function seedDemo(store: Store, accounts: Accounts, withData: boolean): void {
  accounts.addOrganization(DEMO_ORG_ID, 'ООО «Вектор»');
  const s = new Seeder(store, accounts, DEMO_ORG_ID);
  const u = s.people(DEMO_PEOPLE);
  if (!withData) {
    seedSecondOrg(store, accounts, false);
    return;
  }

  const main = pipeline(s, 'main', 'Основная воронка', 1, 0, MAIN_STAGES);
  pipeline(s, 'partners', 'Партнёрские продажи', 0, 1, [
    ['intro', 'Знакомство', '#64748b', 'OPEN', 15],
    ['pilot', 'Пилотный проект', '#0ea5e9', 'OPEN', 40],
    ['contract', 'Договор', '#f59e0b', 'OPEN', 80],
    ['signed', 'Подписан', '#10b981', 'WON', 100],
    ['declined', 'Отказ', '#ef4444', 'LOST', 0],
  ]);

  s.put('CustomFieldDef', 'source-doc', { entity: 'DEAL', fieldKey: 'contract_number', label: 'Номер договора', type: 'TEXT', options: null, order: 0, createdAt: s.at(-100) });
  s.put('CustomFieldDef', 'segment', { entity: 'DEAL', fieldKey: 'segment', label: 'Сегмент', type: 'SELECT', options: 'Малый бизнес, Средний бизнес, Корпорация', order: 1, createdAt: s.at(-100) });
  s.put('CustomFieldDef', 'nda', { entity: 'DEAL', fieldKey: 'nda', label: 'Подписан NDA', type: 'CHECKBOX', options: null, order: 2, createdAt: s.at(-100) });

  const companies: Record<string, string> = {};
  const companyList: [string, string, string, string, string, string][] = [
    ['romashka', 'ООО «Ромашка»', 'Розничная торговля', 'https://romashka.example', '+7 495 123-45-67', 'Москва, ул. Тверская, 12'],
    ['stroyinvest', 'АО «СтройИнвест»', 'Строительство', 'https://stroyinvest.example', '+7 812 555-01-02', 'Санкт-Петербург, Невский пр., 88'],
    ['tehnopark', 'ООО «Технопарк»', 'Информационные технологии', 'https://tehnopark.example', '+7 343 222-33-44', 'Екатеринбург, ул. Ленина, 5'],
    ['agrohold', 'ООО «АгроХолдинг»', 'Сельское хозяйство', null as unknown as string, '+7 861 700-80-90', 'Краснодар, ул. Красная, 140'],
    ['medline', 'ООО «МедЛайн»', 'Здравоохранение', 'https://medline.example', '+7 383 310-20-30', 'Новосибирск, Красный пр., 25'],
  ];
  for (const [key, name, industry, website, phone, address] of companyList) {
    companies[key] = s.put('Company', key, { name, industry, website, phone, address, createdAt: s.at(-90), updatedAt: s.at(-30) });
  }

  const contacts: Record<string, string> = {};
  const contactList: [string, string, string, string, string, string, string | null][] = [
    ['ivanov', 'Сергей', 'Иванов', 'ivanov@romashka.example', '+7 916 100-00-01', 'Коммерческий директор', 'romashka'],
    ['petrova', 'Мария', 'Петрова', 'petrova@romashka.example', '+7 916 100-00-02', 'Менеджер по закупкам', 'romashka'],
    ['smirnov', 'Алексей', 'Смирнов', 'smirnov@stroyinvest.example', '+7 921 200-00-03', 'Главный инженер', 'stroyinvest'],
    ['vasilieva', 'Татьяна', 'Васильева', 'vasilieva@tehnopark.example', '+7 922 300-00-04', 'Руководитель проектов', 'tehnopark'],
    ['popov', 'Николай', 'Попов', 'popov@agrohold.example', '+7 918 400-00-05', 'Директор', 'agrohold'],
    ['fedorova', 'Наталья', 'Фёдорова', 'fedorova@medline.example', '+7 913 500-00-06', 'Главный врач', 'medline'],
    ['orlov', 'Михаил', 'Орлов', 'm.orlov@mail.example', '+7 900 600-00-07', 'Частный предприниматель', null],
  ];
  for (const [key, firstName, lastName, email, phone, position, company] of contactList) {
    contacts[key] = s.put('Contact', key, {
      firstName, lastName, email, phone, position, companyId: company ? companies[company]! : null, createdAt: s.at(-80), updatedAt: s.at(-20),
    });
  }

  const catalog: Record<string, string> = {};
  for (const [key, name, sku, unit, price] of [
    ['audit', 'Аудит бизнес-процессов', 'SRV-001', 'услуга', 85000],
    ['impl', 'Внедрение CRM', 'SRV-002', 'проект', 350000],
    ['support', 'Техническая поддержка', 'SRV-003', 'мес.', 45000],
    ['training', 'Обучение сотрудников', 'SRV-004', 'час', 6000],
    ['license', 'Лицензия на рабочее место', 'LIC-010', 'шт.', 12000],
  ] as [string, string, string, string, number][]) {
    catalog[key] = s.put('ServiceItem', key, { name, sku, unit, price, createdAt: s.at(-100) });
  }

  type DealPlan = { key: string; title: string; stage: string; budget: number; currency: string | null; owner: string; company: string | null; contact: string | null; ageDays: number; closedDays?: number; lostReason?: string; custom?: object; items?: [string, number][] };
  const deals: DealPlan[] = [
    { key: 'd1', title: 'Внедрение CRM для «Ромашки»', stage: 'offer', budget: 520000, currency: 'RUB', owner: 'manager', company: 'romashka', contact: 'ivanov', ageDays: 21, custom: { segment: 'Средний бизнес', nda: true }, items: [['impl', 1], ['training', 20]] },
    { key: 'd2', title: 'Аудит процессов СтройИнвест', stage: 'talks', budget: 170000, currency: 'RUB', owner: 'admin', company: 'stroyinvest', contact: 'smirnov', ageDays: 14, items: [['audit', 2]] },
    { key: 'd3', title: 'Поддержка Технопарка на год', stage: 'won', budget: 540000, currency: 'RUB', owner: 'manager', company: 'tehnopark', contact: 'vasilieva', ageDays: 45, closedDays: 5, custom: { contract_number: 'Д-2024/117' }, items: [['support', 12]] },
    { key: 'd4', title: 'Лицензии для АгроХолдинга', stage: 'lost', budget: 3000, currency: 'USD', owner: 'admin', company: 'agrohold', contact: 'popov', ageDays: 30, closedDays: 10, lostReason: 'Выбрали другого поставщика', items: [['license', 25]] },
    { key: 'd5', title: 'Пилот для МедЛайна', stage: 'new', budget: 90000, currency: null, owner: 'manager', company: 'medline', contact: 'fedorova', ageDays: 2 },
    { key: 'd6', title: 'Обучение отдела продаж', stage: 'qualify', budget: 1500, currency: 'EUR', owner: 'owner', company: null, contact: 'orlov', ageDays: 6, items: [['training', 16]] },
    { key: 'd7', title: 'Расширение лицензий «Ромашки»', stage: 'won', budget: 240000, currency: 'RUB', owner: 'manager', company: 'romashka', contact: 'petrova', ageDays: 60, closedDays: 25, items: [['license', 20]] },
  ];
  const dealIds: Record<string, string> = {};
  for (const d of deals) {
    const stageType = MAIN_STAGES.find((st) => st[0] === d.stage)![3];
    const closedAt = stageType === 'OPEN' ? null : s.at(-(d.closedDays ?? 1));
    const dealId = s.put('Deal', d.key, {
      title: d.title, description: `${d.title}: подробности в переписке с клиентом.`, comment: null, budget: d.budget, budgetCurrency: d.currency,
      budgetOriginal: null, wonAt: stageType === 'WON' ? closedAt : null, closedAt, stageChangedAt: s.at(-(d.closedDays ?? d.ageDays / 2)),
      expectedCloseAt: s.utcDay(20), lostReason: d.lostReason ?? null, pipelineId: main.pipelineId, stageId: main.stageIds[d.stage]!,
      ownerId: u[d.owner]!, companyId: d.company ? companies[d.company]! : null, contactId: d.contact ? contacts[d.contact]! : null,
      customFields: d.custom ? JSON.stringify(d.custom) : null, createdAt: s.at(-d.ageDays), updatedAt: s.at(-(d.closedDays ?? 1)),
    });
    dealIds[d.key] = dealId;
    (d.items ?? []).forEach(([item, quantity], i) => {
      const price = { audit: 85000, impl: 350000, support: 45000, training: 6000, license: 12000 }[item]!;
      const name = { audit: 'Аудит бизнес-процессов', impl: 'Внедрение CRM', support: 'Техническая поддержка', training: 'Обучение сотрудников', license: 'Лицензия на рабочее место' }[item]!;
      s.put('DealItem', `${d.key}:${i}`, { name, quantity, price, order: i, dealId, serviceItemId: catalog[item]! });
    });
    const author = DEMO_PEOPLE.find((p) => p.key === d.owner)!.name;
    s.put('DealActivity', `${d.key}:created`, { type: 'CREATED', message: 'Сделка создана', isPinned: 0, authorName: author, dealId, createdAt: s.at(-d.ageDays) });
    if (d.stage !== 'new') {
      const stageName = MAIN_STAGES.find((st) => st[0] === d.stage)![1];
      const type = stageType === 'WON' ? 'WON' : stageType === 'LOST' ? 'LOST' : 'STAGE_CHANGED';
      const message = type === 'WON' ? 'Сделка выиграна' : type === 'LOST' ? 'Сделка проиграна' : `→ ${stageName}`;
      s.put('DealActivity', `${d.key}:moved`, { type, message, isPinned: 0, authorName: author, dealId, createdAt: s.at(-(d.closedDays ?? d.ageDays / 2)) });
    }
  }
  s.put('DealActivity', 'd1:note', { type: 'NOTE', message: 'Клиент просит рассрочку платежа на три месяца.', isPinned: 1, authorName: 'Елена Морозова', dealId: dealIds.d1!, createdAt: s.at(-3) });
  s.put('DealActivity', 'd2:note', { type: 'NOTE', message: 'Созвон в четверг в 11:00, подготовить смету.', isPinned: 0, authorName: 'Дмитрий Волков', dealId: dealIds.d2!, createdAt: s.at(-1) });

  const leads: [string, string, string | null, string | null, string, string, string | null, string | null, number | null][] = [
    ['l1', 'Кирилл Андреев', 'andreev@firm.example', '+7 905 111-22-33', 'WEBSITE', 'NEW', 'Нужна CRM на 15 сотрудников', 'весна-2025', 72],
    ['l2', 'Светлана Белова', null, '+7 926 444-55-66', 'TELEGRAM', 'NEW', 'Сколько стоит внедрение?', 'telegram-канал', 55],
    ['l3', 'ООО «Горизонт»', 'info@gorizont.example', null, 'EMAIL', 'QUALIFIED', 'Запрос коммерческого предложения', null, 80],
    ['l4', 'Виктор Зайцев', null, '+7 999 777-88-99', 'PHONE', 'REJECTED', 'Искал бесплатное решение', null, 12],
    ['l5', 'Анастасия Громова', 'gromova@shop.example', '+7 915 000-11-22', 'ADS', 'NEW', 'Интересует интеграция с сайтом', 'яндекс-директ', 64],
    ['l6', 'Роман Ковалёв', 'kovalev@partner.example', null, 'REFERRAL', 'CONVERTED', 'Рекомендация от Технопарка', null, 90],
    ['l7', 'Юлия Миронова', null, '+7 903 333-44-55', 'WHATSAPP', 'QUALIFIED', 'Нужна демонстрация', 'весна-2025', 70],
    ['l8', 'Денис Тарасов', 'tarasov@social.example', null, 'SOCIAL', 'NEW', null, 'вконтакте', null],
  ];
  leads.forEach(([key, name, email, phone, source, status, message, campaign, score], i) => {
    s.put('Lead', key, {
      name, email, phone, source, status, message, campaign, score, scoreReason: score !== null ? 'Оценка по заполненности заявки' : null,
      ownerId: i % 2 ? u.manager! : u.admin!, contactId: null, convertedDealId: status === 'CONVERTED' ? dealIds.d3! : null,
      createdAt: s.at(-i - 0.3), updatedAt: s.at(-i / 2),
    });
  });

  const projects: Record<string, string> = {};
  for (const [key, name, status, progress, company, deal, due, budget] of [
    ['p1', 'Внедрение CRM «Ромашка»', 'ACTIVE', 35, 'romashka', 'd1', 30, 520000],
    ['p2', 'Поддержка Технопарка', 'ACTIVE', 60, 'tehnopark', 'd3', 300, 540000],
    ['p3', 'Редизайн сайта', 'ON_HOLD', 10, null, null, 45, null],
    ['p4', 'Аудит СтройИнвест', 'COMPLETED', 100, 'stroyinvest', 'd2', -5, 170000],
  ] as [string, string, string, number, string | null, string | null, number, number | null][]) {
    projects[key] = s.put('Project', key, {
      name, description: `Проект «${name}»`, status, progress, startDate: s.utcDay(-40), dueDate: s.utcDay(due), companyId: company ? companies[company]! : null,
      contactId: null, dealId: deal ? dealIds[deal]! : null, budget, budgetCurrency: budget ? 'RUB' : null, budgetOriginal: null,
      createdAt: s.at(-40), updatedAt: s.at(-2),
    });
  }

  type TaskPlan = [key: string, title: string, status: string, priority: string, due: number | null, project: string | null, assignees: string[], parent?: string];
  const tasks: TaskPlan[] = [
    ['t1', 'Собрать требования к CRM', 'DONE', 'HIGH', -7, 'p1', ['manager']],
    ['t2', 'Настроить воронку продаж', 'IN_PROGRESS', 'URGENT', 0, 'p1', ['executor', 'manager']],
    ['t3', 'Импорт клиентской базы', 'TODO', 'MEDIUM', 2, 'p1', ['executor']],
    ['t4', 'Подготовить обучение', 'TODO', 'LOW', 10, 'p1', ['member']],
    ['t5', 'Ежемесячный отчёт по поддержке', 'IN_REVIEW', 'MEDIUM', 1, 'p2', ['executor']],
    ['t6', 'Обновить сертификаты', 'TODO', 'HIGH', -1, 'p2', ['executor']],
    ['t7', 'Макет главной страницы', 'TODO', 'MEDIUM', 14, 'p3', ['member']],
    ['t8', 'Позвонить Смирнову', 'TODO', 'HIGH', 0, null, ['admin']],
    ['t9', 'Проверить счета за месяц', 'TODO', 'MEDIUM', 3, null, ['owner']],
    ['t10', 'Итоговый отчёт аудита', 'DONE', 'MEDIUM', -6, 'p4', ['admin']],
    ['t2a', 'Описать стадии воронки', 'DONE', 'MEDIUM', -1, 'p1', ['manager'], 't2'],
    ['t2b', 'Настроить вероятности стадий', 'TODO', 'MEDIUM', 0, 'p1', ['executor'], 't2'],
  ];
  const taskIds: Record<string, string> = {};
  tasks.forEach(([key, title, status, priority, due, project, assignees, parent], i) => {
    taskIds[key] = s.put('Task', key, {
      title, description: i % 3 === 0 ? `Подробности: ${title.toLowerCase()}.` : null, status, priority, dueDate: due === null ? null : s.day(due),
      completedAt: status === 'DONE' ? s.at(due ?? -1) : null, createdAt: s.at(-20 + i), updatedAt: s.at(-1),
      projectId: project ? projects[project]! : null, parentId: parent ? taskIds[parent]! : null, isVisibleToClient: 0,
      estimateHours: [2, 4, 8, 1.5][i % 4]!, reminderAt: null, reminderLeadMinutes: null, reminderNotified: 0, recurrence: null,
      assigneeIds: JSON.stringify(assignees.map((a) => u[a]!).sort()),
    });
  });
  ['Список полей карточки клиента', 'Выгрузка из старой системы', 'Проверка дублей'].forEach((text, i) => {
    s.put('ChecklistItem', `t3:${i}`, { text, isDone: i === 0 ? 1 : 0, order: i, taskId: taskIds.t3!, createdAt: s.at(-5) });
  });
  ['Стадии согласованы с отделом продаж', 'Цвета стадий'].forEach((text, i) => {
    s.put('ChecklistItem', `t2:${i}`, { text, isDone: i, order: i, taskId: taskIds.t2!, createdAt: s.at(-4) });
  });
  s.put('TaskComment', 't2:1', { body: 'Вероятности возьмём из прошлогодней статистики.', authorId: u.manager!, authorName: 'Елена Морозова', taskId: taskIds.t2!, createdAt: s.at(-2) });
  s.put('TaskComment', 't2:2', { body: 'Согласен, подготовлю таблицу.', authorId: u.executor!, authorName: 'Игорь Лебедев', taskId: taskIds.t2!, createdAt: s.at(-1.5) });
  s.put('TaskComment', 't5:1', { body: 'Отчёт отправлен на проверку.', authorId: u.executor!, authorName: 'Игорь Лебедев', taskId: taskIds.t5!, createdAt: s.at(-0.5) });
  s.put('TaskReminder', 't2:lead', { leadMinutes: 60, remindAt: s.at(0.2), notified: 0, repeatEvery: null, taskId: taskIds.t2!, createdAt: s.at(-1) });
  s.put('TaskReminder', 't8:daily', { leadMinutes: null, remindAt: s.at(0.1), notified: 0, repeatEvery: 'DAILY', taskId: taskIds.t8!, createdAt: s.at(-1) });
  for (const [key, task, user, hours, daysAgo, manual] of [
    ['1', 't1', 'manager', 3, 8, 1], ['2', 't2', 'executor', 2.5, 1, 0], ['3', 't2', 'manager', 1, 2, 1], ['4', 't5', 'executor', 4, 3, 1], ['5', 't10', 'admin', 6, 7, 1],
  ] as [string, string, string, number, number, number][]) {
    const startedAt = s.at(-daysAgo);
    s.put('TimeLog', key, {
      description: 'Работа по задаче', durationSeconds: Math.round(hours * 3600), startedAt, endedAt: new Date(Date.parse(startedAt) + hours * 3600000).toISOString(),
      isManual: manual, taskId: taskIds[task]!, userId: u[user]!, createdAt: startedAt, updatedAt: startedAt,
    });
  }

  const invoices: [string, string, string, number, number | null, string | null, [string, number, number][], [number, number][]][] = [
    ['i1', 'СЧ-2025-001', 'PAID', -40, -30, 'tehnopark', [['Техническая поддержка', 3, 45000]], [[135000, -31]]],
    ['i2', 'СЧ-2025-002', 'PARTIALLY_PAID', -12, 5, 'romashka', [['Внедрение CRM', 1, 350000], ['Обучение сотрудников', 10, 6000]], [[150000, -5]]],
    ['i3', 'СЧ-2025-003', 'SENT', -20, -3, 'stroyinvest', [['Аудит бизнес-процессов', 2, 85000]], []],
    ['i4', 'СЧ-2025-004', 'DRAFT', -1, 14, null, [['Лицензия на рабочее место', 5, 12000]], []],
  ];
  for (const [key, number, status, issued, due, company, lines, payments] of invoices) {
    const invoiceId = s.put('Invoice', key, {
      number, status, issueDate: s.day(issued), dueDate: due === null ? null : s.day(due), notes: status === 'DRAFT' ? 'Черновик, уточнить количество' : null,
      recurring: key === 'i1' ? 1 : 0, recurringSourceId: null, companyId: company ? companies[company]! : null, createdAt: s.at(issued), updatedAt: s.at(-1),
    });
    lines.forEach(([name, quantity, price], i) => s.put('InvoiceItem', `${key}:${i}`, { name, quantity, price, invoiceId }));
    payments.forEach(([amount, days], i) => s.put('InvoicePayment', `${key}:${i}`, { amount, paidAt: s.at(days), note: 'Платёжное поручение', invoiceId }));
  }

  const template = s.put('TaskTemplate', 'onboarding', { name: 'Запуск нового клиента', createdAt: s.at(-50), updatedAt: s.at(-50) });
  [['Приветственный звонок', 'HIGH', 0.5], ['Подписание договора', 'HIGH', 1], ['Настройка доступа', 'MEDIUM', 2], ['Обучение команды клиента', 'MEDIUM', 4]].forEach(([title, priority, hours], i) => {
    s.put('TaskTemplateItem', `onboarding:${i}`, { title: title as string, priority: priority as string, estimateHours: hours as number, order: i, templateId: template });
  });
  const template2 = s.put('TaskTemplate', 'release', { name: 'Выпуск обновления', createdAt: s.at(-30), updatedAt: s.at(-30) });
  [['Сборка и тесты', 'HIGH', 3], ['Заметки к выпуску', 'LOW', 1]].forEach(([title, priority, hours], i) => {
    s.put('TaskTemplateItem', `release:${i}`, { title: title as string, priority: priority as string, estimateHours: hours as number, order: i, templateId: template2 });
  });

  s.put('AutomationRule', 'won-notify', {
    name: 'Уведомить руководителя о выигранной сделке', isActive: 1, triggerType: 'DEAL_STAGE_CHANGED', triggerValue: main.stageIds.won!,
    actionType: 'NOTIFY_USER', actionUserId: u.owner!, actionConfig: null, conditions: JSON.stringify({ budgetMin: 100000 }), createdAt: s.at(-60), updatedAt: s.at(-60),
  });
  s.put('AutomationRule', 'offer-followup', {
    name: 'Напомнить о КП через 3 дня', isActive: 1, triggerType: 'DEAL_STAGE_CHANGED', triggerValue: main.stageIds.offer!,
    actionType: 'CREATE_FOLLOW_UP_REMINDER', actionUserId: null, actionConfig: JSON.stringify({ days: 3, text: 'Уточнить решение по КП' }), conditions: null, createdAt: s.at(-50), updatedAt: s.at(-50),
  });
  s.put('AutomationRule', 'review-assign', {
    name: 'Задача на проверке → руководителю', isActive: 0, triggerType: 'TASK_STATUS_CHANGED', triggerValue: 'IN_REVIEW',
    actionType: 'ASSIGN_TASK', actionUserId: u.admin!, actionConfig: null, conditions: JSON.stringify({ priorities: ['HIGH', 'URGENT'] }), createdAt: s.at(-40), updatedAt: s.at(-40),
  });

  for (const key of ['owner', 'admin', 'manager', 'executor', 'member']) {
    const userId = u[key]!;
    s.notify(userId, 'task', 'Вам назначена задача «Настроить воронку продаж»', 'Срок — сегодня. Проект «Внедрение CRM «Ромашка»».', `/tasks/${taskIds.t2}`, 30);
    s.notify(userId, 'deal', 'Сделка «Поддержка Технопарка на год» выиграна', null, `/deals/${dealIds.d3}`, 60 * 26);
    s.notify(userId, 'lead', 'Новый лид с сайта: Кирилл Андреев', 'Нужна CRM на 15 сотрудников', `/leads/${seedId(`${DEMO_ORG_ID}:Lead:l1`)}`, 90);
    s.notify(userId, 'welcome', 'Добро пожаловать в Norvane CRM', 'Демонстрационные данные можно менять как угодно.', null, 60 * 24 * 7, 1);
  }

  seedSecondOrg(store, accounts, true);
}

function seedSecondOrg(store: Store, accounts: Accounts, withData: boolean): void {
  accounts.addOrganization(SECOND_ORG_ID, 'Студия «Лист»');
  const s = new Seeder(store, accounts, SECOND_ORG_ID);
  const u = s.people(SECOND_ORG_PEOPLE);
  if (!withData) return;
  const main = pipeline(s, 'main', 'Продажи студии', 1, 0, [
    ['brief', 'Бриф', '#64748b', 'OPEN', 20],
    ['estimate', 'Смета', '#8b5cf6', 'OPEN', 50],
    ['done', 'Договор подписан', '#10b981', 'WON', 100],
    ['lost', 'Отказ', '#ef4444', 'LOST', 0],
  ]);
  const company = s.put('Company', 'kofe', { name: 'Кофейня «Зерно»', industry: 'Общепит', website: null, phone: '+7 495 765-43-21', address: 'Москва, Покровка, 3', createdAt: s.at(-10), updatedAt: s.at(-10) });
  s.put('Contact', 'zerno', { firstName: 'Ирина', lastName: 'Голубева', email: 'irina@zerno.example', phone: null, position: 'Управляющая', companyId: company, createdAt: s.at(-10), updatedAt: s.at(-10) });
  s.put('Deal', 'logo', {
    title: 'Фирменный стиль для «Зерна»', budget: 120000, budgetCurrency: 'RUB', pipelineId: main.pipelineId, stageId: main.stageIds.estimate!, ownerId: u['list-anna']!,
    companyId: company, createdAt: s.at(-8), updatedAt: s.at(-1), stageChangedAt: s.at(-2),
  });
  const project = s.put('Project', 'menu', { name: 'Дизайн меню', status: 'ACTIVE', progress: 20, dueDate: s.utcDay(21), createdAt: s.at(-5), updatedAt: s.at(-5) });
  s.put('Task', 'sketch', {
    title: 'Эскизы меню', status: 'TODO', priority: 'MEDIUM', dueDate: s.day(3), projectId: project, createdAt: s.at(-4), updatedAt: s.at(-4),
    assigneeIds: JSON.stringify([u['list-anna']!]),
  });
  s.notify(u['list-anna']!, 'hello', 'Вас добавили в пространство «Студия «Лист»»', null, null, 120);
}

/** The large seed: one organisation with tens of thousands of rows, for benchmarks. */
function seedLarge(store: Store, accounts: Accounts): void {
  seedDemo(store, accounts, true);
  const s = new Seeder(store, accounts, DEMO_ORG_ID);
  const rnd = random(42);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rnd() * list.length)]!;
  const users = DEMO_PEOPLE.map((p) => seedId(`${DEMO_ORG_ID}:User:${p.key}`));
  const stages = MAIN_STAGES.map(([key]) => seedId(`${DEMO_ORG_ID}:Stage:main:${key}`));
  const pipelineId = seedId(`${DEMO_ORG_ID}:Pipeline:main`);
  const companies: string[] = [];
  for (let i = 0; i < 2000; i++) {
    companies.push(s.put('Company', `bulk:${i}`, { name: `Компания №${i + 1}`, industry: pick(['Торговля', 'Производство', 'Услуги', 'ИТ']), phone: `+7 900 ${String(i).padStart(7, '0')}`, createdAt: s.at(-rnd() * 365), updatedAt: s.at(-rnd() * 30) }));
  }
  for (let i = 0; i < 6000; i++) {
    s.put('Contact', `bulk:${i}`, { firstName: pick(['Иван', 'Пётр', 'Анна', 'Мария', 'Олег']), lastName: `Контактов-${i}`, email: `contact${i}@bulk.example`, companyId: pick(companies), createdAt: s.at(-rnd() * 365), updatedAt: s.at(-rnd() * 30) });
  }
  for (let i = 0; i < 8000; i++) {
    const dealId = s.put('Deal', `bulk:${i}`, { title: `Сделка №${i + 1}`, budget: Math.round(rnd() * 1000000), budgetCurrency: 'RUB', pipelineId, stageId: pick(stages.slice(0, 4)), ownerId: pick(users), companyId: pick(companies), createdAt: s.at(-rnd() * 365), updatedAt: s.at(-rnd() * 30) });
    s.put('DealActivity', `bulk:${i}`, { type: 'CREATED', message: 'Сделка создана', isPinned: 0, authorName: 'Анна Соколова', dealId, createdAt: s.at(-rnd() * 365) });
  }
  for (let i = 0; i < 4000; i++) {
    s.put('Lead', `bulk:${i}`, { name: `Лид ${i + 1}`, source: pick(['WEBSITE', 'TELEGRAM', 'EMAIL', 'PHONE', 'ADS']), status: pick(['NEW', 'QUALIFIED', 'REJECTED']), createdAt: s.at(-rnd() * 100), updatedAt: s.at(-rnd() * 10) });
  }
  const project = seedId(`${DEMO_ORG_ID}:Project:p2`);
  for (let i = 0; i < 12000; i++) {
    s.put('Task', `bulk:${i}`, { title: `Задача №${i + 1}`, status: pick(['TODO', 'IN_PROGRESS', 'IN_REVIEW', 'DONE']), priority: pick(['LOW', 'MEDIUM', 'HIGH', 'URGENT']), dueDate: s.day(Math.floor(rnd() * 60) - 30), projectId: project, assigneeIds: JSON.stringify([pick(users)]), createdAt: s.at(-rnd() * 200), updatedAt: s.at(-rnd() * 20) });
  }
  seedLargeInvoices(s, rnd, companies);
  seedLargeProduction(store, DEMO_ORG_ID, users, seedId);
}

/** Replaces every row with the named seed; ids are stable, so sessions of people who still exist stay valid. */
export function applySeed(store: Store, accounts: Accounts, seed: SeedName): void {
  store.transaction(() => {
    store.clearAllRows();
    for (const table of ['notifications', 'memberships', 'accounts', 'organizations']) store.stmt(`DELETE FROM ${table}`).run();
    // Even the empty seed has its people, so that someone can sign in.
    if (seed === 'large') seedLarge(store, accounts);
    else seedDemo(store, accounts, seed === 'demo');
    accounts.dropOrphanSessions();
  });
}
