// What differs between the printed sheets of the kinds of document: titles, labels and which blocks
// show. One entry per kind; the sheet reads the entry of the document it prints.

import type { Language } from '../data/settings';

type Texts = Record<Language, string>;

export interface SheetVariant {
  previewTitle: Texts;
  sheetTitle: Texts;
  /** The label of the source reference, by the source's type; null when the kind shows none. */
  sourceLabel: ((sourceType: string) => Texts) | null;
  /** The status badge: its text and whether it is the green "paid" one. */
  badge: (status: string, lang: Language) => { text: string; paid: boolean };
  recipientHeading: Texts;
  /** The label of the second date, or null when the kind shows only the issue date. */
  dueDateLabel: Texts | null;
  showsDriver: boolean;
  showsRepresentative: boolean;
  emptyText: Texts;
  leftSignature: Texts;
  rightSignature: Texts;
}

export const INVOICE_SHEET: SheetVariant = {
  previewTitle: { fr: 'Aperçu du Document', en: 'Document Preview' },
  sheetTitle: { fr: 'FACTURE', en: 'INVOICE' },
  sourceLabel: (sourceType) => {
    if (sourceType === 'DEVIS') return { fr: 'Réf Devis', en: 'Quote Ref' };
    if (sourceType === 'BON_LIVRAISON') return { fr: 'Réf BL', en: 'Delivery Note Ref' };
    return { fr: 'Réf Origine', en: 'Original Ref' };
  },
  badge: (status, lang) =>
    status === 'PAID'
      ? { text: lang === 'en' ? 'Paid' : 'Payée', paid: true }
      : { text: lang === 'en' ? 'Pending' : 'En attente', paid: false },
  recipientHeading: { fr: 'Facturé à', en: 'Bill To' },
  dueDateLabel: { fr: 'Échéance', en: 'Due Date' },
  showsDriver: true,
  showsRepresentative: true,
  emptyText: { fr: 'Aucun article dans cette facture.', en: 'No items in this document.' },
  leftSignature: { fr: 'Signature Client', en: 'Client Signature' },
  rightSignature: { fr: 'Cachet & Signature', en: 'Stamp & Signature' },
};
