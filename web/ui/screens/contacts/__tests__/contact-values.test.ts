import { describe, expect, it } from 'vitest';
import type { ContactListRow } from '../../../../data/records/contacts';
import { mapImportedContacts } from '../../../kit/contacts/contact-csv';
import { filterContacts, mailtoHref } from '../contact-values';

const contact = (id: string, fields: Partial<ContactListRow>): ContactListRow => ({
  id, firstName: null, lastName: null, email: null, phone: null, position: null, companyId: null, companyName: null, ...fields,
});

describe('filterContacts', () => {
  const contacts = [
    contact('a', { firstName: 'Иван', lastName: 'Петров', companyName: 'Ромашка' }),
    contact('b', { firstName: 'Пётр', email: 'petr@romashka.ru', position: 'Директор' }),
    contact('c', { lastName: 'Сидоров', phone: '+7 916 000', companyName: 'Ромашка' }),
  ];
  it.each([
    ['иван петров', ['a']],
    ['ромашка', ['a', 'c']],
    ['romashka', ['b']],
    ['директор', ['b']],
    ['916 000', ['c']],
    ['петров ромашка', ['a']],
    ['иванпетров', []],
  ])('%j', (search, ids) => expect(filterContacts(contacts, search).map((row) => row.id)).toEqual(ids));
});

describe('mailtoHref', () => {
  it.each<[string | null, string | null]>([
    ['ivan@x.ru', 'mailto:ivan@x.ru'],
    [' ivan@x.ru ', 'mailto:ivan@x.ru'],
    ['позвонить вечером', null],
    ['ivan@x.ru?subject=hi bcc@y.ru', 'mailto:ivan@x.ru'],
    ['boss@corp.example?bcc=spy%40evil.example&subject=Отчёт', 'mailto:boss@corp.example'],
    ['boss@corp.example?attach=/etc/passwd', 'mailto:boss@corp.example'],
    ['?bcc=spy@evil.example', null],
    ['javascript:alert(1)//@x.ru', null],
    [null, null],
    ['ivan.petrov+crm@mail.example.ru', 'mailto:ivan.petrov+crm@mail.example.ru'],
    ["o'brien@firm.example", "mailto:o'brien@firm.example"],
    ['иван@пример.рф', 'mailto:иван@пример.рф'],
    // Encoded or plain mail syntax in the stored text: shown as text, not linked.
    ['boss@corp.example%3Fbcc=spy@evil.example', null],
    ['boss%3Fbcc=spy%40evil.example@corp.example', null],
    ['boss@corp.example%26bcc=spy@evil.example', null],
    ['boss@corp.example&bcc=spy@evil.example', null],
    ['boss&cc=spy@corp.example', null],
    ['boss@corp.example%0D%0ABcc:spy@evil.example', null],
    ['boss@corp.example\r\nBcc: spy@evil.example', null],
    ['boss@corp.example%00', null],
    ['boss\u0000@corp.example', null],
    ['boss@corp.example%23x', null],
    ['boss@corp.example#x', null],
    ['boss@corp.example/../../etc/passwd', null],
    ['../boss@corp.example', null],
    ['boss@corp..example', null],
    ['boss..x@corp.example', null],
    ['.boss@corp.example', null],
    ['boss@-corp.example', null],
    ['boss@localhost', null],
    ['a@b@corp.example', null],
    ['boss @corp.example', null],
  ])('%j', (email, href) => expect(mailtoHref(email)).toBe(href));
});

describe('contact import rows', () => {
  it('keeps rows with a first name or an e-mail, naming the latter "—"', () => {
    const rows = mapImportedContacts([
      { firstName: ' Анна ', lastName: '', email: '', phone: '', position: '' },
      { firstName: '', lastName: 'Только фамилия', email: '', phone: '+7 900', position: '' },
      { firstName: '', lastName: '', email: 'x@y.ru', phone: '', position: ' Юрист ' },
    ]);
    expect(rows).toEqual([
      { firstName: 'Анна', lastName: null, email: null, phone: null, position: null },
      { firstName: '—', lastName: null, email: 'x@y.ru', phone: null, position: 'Юрист' },
    ]);
  });
});
