// The five kinds of commercial document, in one table that the identifiers, the palette, the shell and the
// document screens all read. Every document is a row of `invoices` told apart by `document_type`; what
// differs per kind is only data, listed here once.

import type { Language } from '../data/settings';
import type { SectionId } from '../shell/sections';

export type DocumentTypeCode = 'FACTURE' | 'AVOIR' | 'BON_LIVRAISON' | 'DEVIS' | 'PROFORMA';

export interface DocumentType {
  code: DocumentTypeCode;
  /** Numbers are this prefix and four digits: "FAC-2026-4821". The year is part of the constant. */
  numberPrefix: string;
  /** The id a creation form gives a new document: this prefix and the time in milliseconds. */
  idPrefix: string;
  /** The section that lists this kind and opens its creation form. */
  section: SectionId;
  /** The section a document of this kind found by the palette's search opens. */
  searchSection: SectionId;
  /** The document named in the interface, singular. */
  label: Record<Language, string>;
}

export const DOCUMENT_TYPES: Readonly<Record<DocumentTypeCode, DocumentType>> = {
  FACTURE: {
    code: 'FACTURE',
    numberPrefix: 'FAC-2026-',
    idPrefix: 'inv-',
    section: 'Invoices',
    searchSection: 'Invoices',
    label: { fr: 'Facture', en: 'Invoice' },
  },
  AVOIR: {
    code: 'AVOIR',
    numberPrefix: 'AV-2026-',
    idPrefix: 'avoir-',
    section: 'Credit Notes',
    searchSection: 'Invoices',
    label: { fr: 'Avoir', en: 'Credit Note' },
  },
  BON_LIVRAISON: {
    code: 'BON_LIVRAISON',
    numberPrefix: 'BL-2026-',
    idPrefix: 'bl-',
    section: 'Delivery Notes',
    searchSection: 'Delivery Notes',
    label: { fr: 'Bon de livraison', en: 'Delivery Note' },
  },
  DEVIS: {
    code: 'DEVIS',
    numberPrefix: 'DEV-2026-',
    idPrefix: 'quote-',
    section: 'Quotes',
    searchSection: 'Quotes',
    label: { fr: 'Devis', en: 'Quote' },
  },
  PROFORMA: {
    code: 'PROFORMA',
    numberPrefix: 'PRO-2026-',
    idPrefix: 'proforma-',
    section: 'Pro Forma',
    searchSection: 'Invoices',
    label: { fr: 'Facture pro forma', en: 'Pro Forma Invoice' },
  },
};

export const DOCUMENT_TYPE_CODES = Object.keys(DOCUMENT_TYPES) as readonly DocumentTypeCode[];

/** The entry of a stored `document_type`, or undefined for a code this version does not know. */
export function documentType(code: string | null | undefined): DocumentType | undefined {
  return (DOCUMENT_TYPES as Partial<Record<string, DocumentType>>)[code ?? ''];
}

/** The id prefix of a document derived from another (a conversion, a credit note): "FAC-2026-" → "fac-". */
export function derivedIdPrefix(code: DocumentTypeCode): string {
  return `${(DOCUMENT_TYPES[code].numberPrefix.split('-')[0] ?? '').toLowerCase()}-`;
}

/** The section the palette opens for a found document: its kind's, the invoices for unknown kinds. */
export function searchSectionOf(code: string | null | undefined): SectionId {
  return documentType(code)?.searchSection ?? 'Invoices';
}

/** The document kinds whose list takes a document number to highlight on arrival. */
export const DOCUMENT_SECTIONS: readonly SectionId[] = DOCUMENT_TYPE_CODES.map(
  (code) => DOCUMENT_TYPES[code].section,
);
