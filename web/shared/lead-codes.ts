// Lead statuses and sources with their labels, read by the data layer (conversion) and the screens.

export const LEAD_STATUSES = ['NEW', 'QUALIFIED', 'CONVERTED', 'REJECTED'] as const;

export type LeadStatus = (typeof LEAD_STATUSES)[number];

export const LEAD_STATUS_LABELS: Record<LeadStatus, string> = {
  NEW: 'Новый',
  QUALIFIED: 'Квалифицирован',
  CONVERTED: 'Конвертирован',
  REJECTED: 'Отклонён',
};

export const LEAD_SOURCES = ['WEBSITE', 'TELEGRAM', 'WHATSAPP', 'EMAIL', 'PHONE', 'SOCIAL', 'ADS', 'REFERRAL', 'OTHER'] as const;

export type LeadSource = (typeof LEAD_SOURCES)[number];

export const LEAD_SOURCE_LABELS: Record<LeadSource, string> = {
  WEBSITE: 'Сайт',
  TELEGRAM: 'Телеграм',
  WHATSAPP: 'WhatsApp',
  EMAIL: 'Email',
  PHONE: 'Звонок',
  SOCIAL: 'Соцсети',
  ADS: 'Реклама',
  REFERRAL: 'Рекомендация',
  OTHER: 'Другое',
};

export const DEFAULT_LEAD_SOURCE: LeadSource = 'OTHER';
export const DEFAULT_LEAD_STATUS: LeadStatus = 'NEW';

/** The source word of the deal's first feed entry after a conversion. */
export const CONVERSION_SOURCE_LABELS: Readonly<Record<string, string>> = {
  EMAIL: 'Email',
  WHATSAPP: 'WhatsApp',
  OTHER: 'Другое',
};

export function conversionSourceLabel(source: string | null | undefined): string {
  const code = source ?? 'OTHER';
  return CONVERSION_SOURCE_LABELS[code] ?? 'Лид';
}

/** A status's label; a code outside the table is shown as itself. */
export function leadStatusLabel(status: string | null | undefined): string {
  if (!status) return '';
  return (LEAD_STATUS_LABELS as Record<string, string>)[status] ?? status;
}
