// The row menus the kinds' table makes: which entries each kind shows, in which order, and which a row's
// status dims.

import { describe, expect, it } from 'vitest';

import type { Language } from '../data/settings';
import { DOCUMENT_KINDS, type DocumentTypeCode } from './kinds';
import type { DocumentRow } from './queries';
import { rowMenu } from './rowActions';
import { DOCUMENT_TEXTS } from './texts';

const entries = (type: DocumentTypeCode, status: string, lang: Language = 'fr') =>
  rowMenu({ id: 'd-1', number: 'N-1', status } as DocumentRow, {
    kind: DOCUMENT_KINDS[type],
    texts: DOCUMENT_TEXTS[lang],
    workspaceId: 'ws',
    view: () => undefined,
    edit: () => undefined,
    ask: () => undefined,
    reload: () => Promise.resolve(),
  });

describe('row menus', () => {
  it.each([
    ['FACTURE', 'DRAFT', 'view view-online credit-note (dimmed) edit download-pdf send change-status delete'],
    ['FACTURE', 'SENT', 'view view-online credit-note edit download-pdf send change-status delete'],
    ['AVOIR', 'DRAFT', 'view edit delete'],
    ['DEVIS', 'SENT', 'view quote-to-delivery-note quote-to-invoice edit delete'],
    [
      'DEVIS',
      'CONVERTED',
      'view quote-to-delivery-note (dimmed) quote-to-invoice (dimmed) edit (dimmed) delete',
    ],
    ['PROFORMA', 'CONVERTED', 'view pro-forma-to-invoice (dimmed) edit (dimmed) delete'],
    ['BON_LIVRAISON', 'DRAFT', 'view delivery-note-to-invoice edit delete'],
  ] as const)('%s in %s: %s', (type, status, expected) => {
    const shown = entries(type, status).map(
      (entry) => `${entry.id}${entry.inert === true ? ' (dimmed)' : ''}`,
    );
    expect(shown.join(' ')).toBe(expected);
  });

  it('labels each entry from the text table of the language', () => {
    const labels = entries('BON_LIVRAISON', 'DRAFT', 'en').map((entry) => entry.label);
    expect(labels).toEqual(['View Document', 'Invoice Document', 'Edit', 'Delete']);
  });
});
