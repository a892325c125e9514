// Lead source codes and their labels, in the order of the source select.
export const LEAD_SOURCE_LABELS: Readonly<Record<string, string>> = {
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
