import { describe, expect, it } from 'vitest';

import { complianceText, drawerText, dueDateText, recentLine, storedInstant } from './display';
import { DASHBOARD_TEXTS } from './texts';

const { fr, en } = DASHBOARD_TEXTS;

describe('a recent document', () => {
  it.each([
    [
      {
        invoiceNumber: 'AV-2026-0002',
        total: -109.14,
        status: 'DRAFT',
        documentType: 'AVOIR',
        clientName: 'anfa',
      },
      { initial: 'A', title: 'AVOIR AV-2026-0002', client: 'anfa', amount: '-MAD 109,14', paid: false },
    ],
    [
      { invoiceNumber: 'FAC-2026-0001', total: 3396.15, status: 'PAID', documentType: '', clientName: '' },
      {
        initial: 'U',
        title: 'Facture FAC-2026-0001',
        client: 'Unknown Client',
        amount: 'MAD 3\u00a0396,15',
        paid: true,
      },
    ],
  ])('%j reads %j', (document, line) => {
    expect(recentLine(document, en)).toEqual(line);
  });
});

describe('calendar texts', () => {
  it.each([
    ['2026-12-24', '24 déc. 2026'],
    ['', 'Non définie'],
    ['bientôt', 'bientôt'],
  ])('due date %j reads %j', (dueDate, text) => {
    expect(dueDateText(dueDate, fr)).toBe(text);
  });

  it('names what a deposit lacks in order, in each language', () => {
    expect(complianceText([], fr)).toBe('Conforme Article 193');
    expect(complianceText(['number', 'drawer'], fr)).toBe('Incomplet: Numéro, Tireur');
    expect(complianceText(['bank'], en)).toBe('Incomplete: Bank');
  });

  it.each([
    [{ drawerName: 'Tazi', clientName: 'Anfa' }, 'Tazi'],
    [{ drawerName: ' ', clientName: 'Anfa' }, 'Anfa'],
    [{ drawerName: '', clientName: '' }, 'Missing'],
  ])('drawer of %j is %j', (payment, text) => {
    expect(drawerText(payment, en)).toBe(text);
  });

  it('reads both stored time forms as UTC', () => {
    expect(storedInstant('2026-12-16 09:05:00')?.toISOString()).toBe('2026-12-16T09:05:00.000Z');
    expect(storedInstant('2026-12-16T09:05:00.000Z')?.toISOString()).toBe('2026-12-16T09:05:00.000Z');
    expect(storedInstant('never')).toBeNull();
  });
});
