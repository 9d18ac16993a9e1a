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

/** Every kind but the invoice prints its raw status on an orange badge. */
const rawStatusBadge = (status: string) => ({ text: status, paid: false });

export const DELIVERY_NOTE_SHEET: SheetVariant = {
  previewTitle: { fr: 'Aperçu du Bon de Livraison', en: 'Delivery Note Preview' },
  sheetTitle: { fr: 'BON DE LIVRAISON', en: 'DELIVERY NOTE' },
  sourceLabel: (sourceType) => {
    if (sourceType === 'DEVIS') return { fr: 'Réf Devis', en: 'Quote Ref' };
    if (sourceType === 'PROFORMA') return { fr: 'Réf Pro Forma', en: 'Pro Forma Ref' };
    return { fr: 'Réf Origine', en: 'Original Ref' };
  },
  badge: rawStatusBadge,
  recipientHeading: { fr: 'Destinataire / Livré à :', en: 'Recipient / Deliver To:' },
  dueDateLabel: null,
  showsDriver: true,
  showsRepresentative: false,
  emptyText: { fr: 'Aucun article dans ce bon de livraison.', en: 'No items in this delivery note.' },
  leftSignature: {
    fr: 'Décharge Réceptionnaire (Nom & Signature)',
    en: "Receiver's Acknowledgment (Name & Signature)",
  },
  rightSignature: { fr: 'Cachet & Signature Livreur', en: "Driver's Stamp & Signature" },
};

export const PRO_FORMA_SHEET: SheetVariant = {
  previewTitle: { fr: 'Aperçu Facture Pro Forma', en: 'Pro Forma Invoice Preview' },
  sheetTitle: { fr: 'FACTURE PRO FORMA', en: 'PRO FORMA INVOICE' },
  sourceLabel: null,
  badge: rawStatusBadge,
  recipientHeading: { fr: 'Client / Facturé à :', en: 'Client / Bill To:' },
  dueDateLabel: { fr: "Date d'échéance", en: 'Due Date' },
  showsDriver: false,
  showsRepresentative: false,
  emptyText: { fr: 'Aucun article dans cette facture pro forma.', en: 'No items in this pro forma invoice.' },
  leftSignature: { fr: 'Signature Client', en: 'Client Signature' },
  rightSignature: { fr: 'Cachet & Signature', en: 'Stamp & Signature' },
};

export const QUOTE_SHEET: SheetVariant = {
  previewTitle: { fr: 'Aperçu du Devis', en: 'Quote Preview' },
  sheetTitle: { fr: 'DEVIS', en: 'QUOTE' },
  sourceLabel: null,
  badge: rawStatusBadge,
  recipientHeading: { fr: 'Client / Destinataire :', en: 'Client / Recipient:' },
  dueDateLabel: { fr: 'Date de validité', en: 'Valid Until' },
  showsDriver: false,
  showsRepresentative: false,
  emptyText: { fr: 'Aucun article dans ce devis.', en: 'No items in this quote.' },
  leftSignature: { fr: 'Signature Client (Bon pour accord)', en: 'Client Signature (Approved)' },
  rightSignature: { fr: 'Cachet & Signature', en: 'Stamp & Signature' },
};
