// The five kinds of commercial document, in one table that the identifiers, the palette, the shell and the
// document screens all read. Every document is a row of `invoices` told apart by `document_type`; what
// differs per kind is only data, listed here once.

import type { Language } from '../data/settings';
import type { SectionId } from '../shell/sections';

export type DocumentTypeCode = 'FACTURE' | 'AVOIR' | 'BON_LIVRAISON' | 'DEVIS' | 'PROFORMA';

export interface DocumentType {
  code: DocumentTypeCode;
  /** Numbers are this stem, the year and a counter of at least four digits: "FAC-2027-0001". */
  numberStem: string;
  /** The id a creation form gives a new document: this prefix and the time in milliseconds. */
  idPrefix: string;
  /** The section that lists this kind and opens its creation form. */
  section: SectionId;
  /** The section a document of this kind found by the palette's search opens. */
  searchSection: SectionId;
  /** The document named in the interface, singular. */
  label: Record<Language, string>;
  /** What the creation form writes into `title` and `description`. */
  creationTexts: { title: string; description: string };
  /** The default due date of the creation form, in days after the issue date. */
  dueInDays: number;
  /**
   * What deleting a document of this kind does to the document it was converted from: nothing, set it
   * back to "SENT" only while it is "CONVERTED", or set it back to "SENT" whatever its status.
   */
  sourceOnDelete: 'unchanged' | 'sentWhenConverted' | 'sent';
  /** Whether an edit gives the document's cheque and bill payments its new total. */
  paymentsFollowTotal: boolean;
  /** The form's sentence for a save the database refused. */
  saveFailedText: string;
}

export const DOCUMENT_TYPES: Readonly<Record<DocumentTypeCode, DocumentType>> = {
  FACTURE: {
    code: 'FACTURE',
    numberStem: 'FAC',
    idPrefix: 'inv-',
    section: 'Invoices',
    searchSection: 'Invoices',
    label: { fr: 'Facture', en: 'Invoice' },
    creationTexts: { title: 'Wholesale Offline Sale', description: 'Offline Sale' },
    dueInDays: 14,
    sourceOnDelete: 'sentWhenConverted',
    paymentsFollowTotal: true,
    saveFailedText: 'Failed to save invoice offline.',
  },
  AVOIR: {
    code: 'AVOIR',
    numberStem: 'AV',
    idPrefix: 'avoir-',
    section: 'Credit Notes',
    searchSection: 'Invoices',
    label: { fr: 'Avoir', en: 'Credit Note' },
    creationTexts: { title: 'Offline Credit Note Document', description: 'Offline Credit Note' },
    dueInDays: 0,
    sourceOnDelete: 'unchanged',
    paymentsFollowTotal: false,
    saveFailedText: 'Failed to save credit note offline.',
  },
  BON_LIVRAISON: {
    code: 'BON_LIVRAISON',
    numberStem: 'BL',
    idPrefix: 'bl-',
    section: 'Delivery Notes',
    searchSection: 'Delivery Notes',
    label: { fr: 'Bon de livraison', en: 'Delivery Note' },
    creationTexts: { title: 'Offline Delivery Note', description: 'Offline BL' },
    dueInDays: 14,
    sourceOnDelete: 'sent',
    paymentsFollowTotal: false,
    saveFailedText: 'Failed to save delivery note offline.',
  },
  DEVIS: {
    code: 'DEVIS',
    numberStem: 'DEV',
    idPrefix: 'quote-',
    section: 'Quotes',
    searchSection: 'Quotes',
    label: { fr: 'Devis', en: 'Quote' },
    creationTexts: { title: 'Offline Quote Document', description: 'Offline Quote' },
    dueInDays: 30,
    sourceOnDelete: 'unchanged',
    paymentsFollowTotal: false,
    saveFailedText: 'Failed to save quote offline.',
  },
  PROFORMA: {
    code: 'PROFORMA',
    numberStem: 'PRO',
    idPrefix: 'proforma-',
    section: 'Pro Forma',
    searchSection: 'Invoices',
    label: { fr: 'Facture pro forma', en: 'Pro Forma Invoice' },
    creationTexts: { title: 'Offline Pro Forma Document', description: 'Offline Pro Forma' },
    dueInDays: 14,
    sourceOnDelete: 'unchanged',
    paymentsFollowTotal: false,
    saveFailedText: 'Failed to save pro forma offline.',
  },
};

export const DOCUMENT_TYPE_CODES = Object.keys(DOCUMENT_TYPES) as readonly DocumentTypeCode[];

/** The entry of a stored `document_type`, or undefined for a code this version does not know. */
export function documentType(code: string | null | undefined): DocumentType | undefined {
  return (DOCUMENT_TYPES as Partial<Record<string, DocumentType>>)[code ?? ''];
}

/** The id prefix of a document derived from another (a conversion, a credit note): "FAC" → "fac-". */
export function derivedIdPrefix(code: DocumentTypeCode): string {
  return `${DOCUMENT_TYPES[code].numberStem.toLowerCase()}-`;
}

/** The start of every number of `code` in `year`: "FAC-2027-". */
export function numberPrefix(code: DocumentTypeCode, year: number): string {
  return `${DOCUMENT_TYPES[code].numberStem}-${year}-`;
}

/** The section the palette opens for a found document: its kind's, the invoices for unknown kinds. */
export function searchSectionOf(code: string | null | undefined): SectionId {
  return documentType(code)?.searchSection ?? 'Invoices';
}

/** The document kinds whose list takes a document number to highlight on arrival. */
export const DOCUMENT_SECTIONS: readonly SectionId[] = DOCUMENT_TYPE_CODES.map(
  (code) => DOCUMENT_TYPES[code].section,
);
