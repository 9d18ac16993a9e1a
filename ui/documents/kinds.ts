// The five kinds of commercial document, in one table of behaviour that the identifiers, the palette, the
// shell and the document screens all read. Every document is a row of `invoices` told apart by
// `document_type`; what differs per kind is only data, listed here once. The words each kind shows are in
// `texts.ts`, per language.

import type { Ids } from '../data/ids';
import type { SectionId } from '../shell/sections';
import {
  DELIVERY_NOTE_SHEET,
  INVOICE_SHEET,
  PRO_FORMA_SHEET,
  QUOTE_SHEET,
  type SheetVariant,
} from '../sheet/variants';

export type DocumentTypeCode = 'FACTURE' | 'AVOIR' | 'BON_LIVRAISON' | 'DEVIS' | 'PROFORMA';

/** The statuses the screens write. */
export type DocumentStatus = 'DRAFT' | 'SENT' | 'PAID' | 'CONVERTED';

/**
 * A status as stored: one the screens write, or another the cloud service sent ("PARTIALLY_PAID"), which
 * is kept and shown as it stands.
 */
export type StoredStatus = DocumentStatus | (string & Record<never, never>);

/** The fields of the form's first block, in the order they show. */
export type FormField =
  'number' | 'client' | 'issueDate' | 'dueDate' | 'driver' | 'representative' | 'commissionRate';

/** What a document converts into; each names a derivation of `model.ts` and the words of `texts.ts`. */
export type ConversionId =
  'quote-to-delivery-note' | 'quote-to-invoice' | 'pro-forma-to-invoice' | 'delivery-note-to-invoice';

/** The entries of a row's menu other than the conversions; each is also the entry's `data-action`. */
export type RowActionId =
  'view' | 'view-online' | 'credit-note' | 'edit' | 'download-pdf' | 'send' | 'change-status' | 'delete';

/** The colour of the status badge in the list. */
export type BadgeTone = 'paid' | 'pending' | 'neutral';

export interface DocumentKind {
  code: DocumentTypeCode;
  /** Numbers are this stem, the year and a counter of at least four digits: "FAC-2027-0001". */
  numberStem: string;
  /** The id a creation form gives a new document: this prefix and the time in milliseconds. */
  idPrefix: string;
  /** The section that lists this kind and opens its creation form. */
  section: SectionId;
  /** The section a document of this kind found by the palette's search opens. */
  searchSection: SectionId;
  /** Names the screen in the page (`data-screen`) and the form (`data-form`). */
  screen: string;
  /** What the creation form writes into `title` and `description` (stored values, the same in every language). */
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

  /** The row's number shows its type code before it ("FACTURE FAC-2027-0001"). */
  typeBeforeNumber: boolean;
  /** The list shows the driver and its search matches the driver's name. */
  driverColumn: boolean;
  badgeTone: (status: StoredStatus) => BadgeTone;
  /** The row menu's entries, in order; conversions stand where 'conversions' does. */
  rowActions: readonly (RowActionId | 'conversions')[];
  /** What a row converts into; a converted document can then no longer be converted or edited. */
  conversions: readonly ConversionId[];
  /** The A4 sheet of the kind, or null for the kinds shown in a side panel. */
  sheet: SheetVariant | null;

  /** The form's first block. Driver, representative and commission write their columns when shown. */
  fields: readonly FormField[];
  /**
   * How the lines read: "articles" (picker with the SKU beside the designation, a description column,
   * at least one unit) or "items" (designation alone, the description under the picker once a product is
   * chosen, the SKU shown, any whole quantity).
   */
  lines: 'articles' | 'items';
  /** The driver picker writes the plate after the name ("Youssef (12-A-3456)") rather than beside it. */
  driverPlateInLabel: boolean;
  /** The client picker lists the placeholder clients the sync merge makes. */
  placeholderClients: boolean;
  /** The form watches prices against the catalogue and the client's history. */
  priceWatch: boolean;
  /** The open form takes barcode scans into its lines. */
  takesScans: boolean;
}

const PLAIN_FIELDS: readonly FormField[] = ['number', 'client', 'issueDate', 'dueDate'];
const CHAIN_ACTIONS = ['view', 'conversions', 'edit', 'delete'] as const;

/** What the kinds beside the invoice have in common; their entries say only what differs. */
const PLAIN_KIND = {
  sourceOnDelete: 'unchanged',
  paymentsFollowTotal: false,
  typeBeforeNumber: false,
  driverColumn: false,
  rowActions: CHAIN_ACTIONS,
  fields: PLAIN_FIELDS,
  driverPlateInLabel: false,
  placeholderClients: false,
  priceWatch: false,
} as const satisfies Partial<DocumentKind>;

/** Grey once converted, orange before: the badge of quotes and pro forma invoices. */
const convertedGrey = (status: StoredStatus): BadgeTone => (status === 'CONVERTED' ? 'neutral' : 'pending');

export const DOCUMENT_KINDS: Readonly<Record<DocumentTypeCode, DocumentKind>> = {
  FACTURE: {
    code: 'FACTURE',
    numberStem: 'FAC',
    idPrefix: 'inv-',
    section: 'Invoices',
    searchSection: 'Invoices',
    screen: 'invoices',
    creationTexts: { title: 'Wholesale Offline Sale', description: 'Offline Sale' },
    dueInDays: 14,
    sourceOnDelete: 'sentWhenConverted',
    paymentsFollowTotal: true,
    typeBeforeNumber: true,
    driverColumn: false,
    badgeTone: (status) => (status === 'PAID' ? 'paid' : 'neutral'),
    rowActions: [
      'view',
      'view-online',
      'credit-note',
      'edit',
      'download-pdf',
      'send',
      'change-status',
      'delete',
    ],
    conversions: [],
    sheet: INVOICE_SHEET,
    fields: ['number', 'client', 'issueDate', 'dueDate', 'driver', 'representative', 'commissionRate'],
    lines: 'articles',
    driverPlateInLabel: false,
    placeholderClients: false,
    priceWatch: true,
    takesScans: true,
  },
  AVOIR: {
    ...PLAIN_KIND,
    code: 'AVOIR',
    numberStem: 'AV',
    idPrefix: 'avoir-',
    section: 'Credit Notes',
    searchSection: 'Invoices',
    screen: 'credit-notes',
    creationTexts: { title: 'Offline Credit Note Document', description: 'Offline Credit Note' },
    dueInDays: 0,
    badgeTone: () => 'neutral',
    conversions: [],
    sheet: null,
    lines: 'articles',
    placeholderClients: true,
    takesScans: false,
  },
  BON_LIVRAISON: {
    ...PLAIN_KIND,
    code: 'BON_LIVRAISON',
    numberStem: 'BL',
    idPrefix: 'bl-',
    section: 'Delivery Notes',
    searchSection: 'Delivery Notes',
    screen: 'delivery-notes',
    creationTexts: { title: 'Offline Delivery Note', description: 'Offline BL' },
    dueInDays: 14,
    sourceOnDelete: 'sent',
    driverColumn: true,
    badgeTone: () => 'neutral',
    conversions: ['delivery-note-to-invoice'],
    sheet: DELIVERY_NOTE_SHEET,
    // No due-date field: the note keeps the due date the form holds.
    fields: ['number', 'client', 'driver', 'issueDate'],
    lines: 'items',
    driverPlateInLabel: true,
    takesScans: true,
  },
  DEVIS: {
    ...PLAIN_KIND,
    code: 'DEVIS',
    numberStem: 'DEV',
    idPrefix: 'quote-',
    section: 'Quotes',
    searchSection: 'Quotes',
    screen: 'quotes',
    creationTexts: { title: 'Offline Quote Document', description: 'Offline Quote' },
    dueInDays: 30,
    badgeTone: convertedGrey,
    conversions: ['quote-to-delivery-note', 'quote-to-invoice'],
    sheet: QUOTE_SHEET,
    lines: 'items',
    takesScans: true,
  },
  PROFORMA: {
    ...PLAIN_KIND,
    code: 'PROFORMA',
    numberStem: 'PRO',
    idPrefix: 'proforma-',
    section: 'Pro Forma',
    searchSection: 'Invoices',
    screen: 'pro-forma',
    creationTexts: { title: 'Offline Pro Forma Document', description: 'Offline Pro Forma' },
    dueInDays: 14,
    badgeTone: convertedGrey,
    conversions: ['pro-forma-to-invoice'],
    sheet: PRO_FORMA_SHEET,
    lines: 'articles',
    takesScans: false,
  },
};

export const DOCUMENT_TYPE_CODES = Object.keys(DOCUMENT_KINDS) as readonly DocumentTypeCode[];

/** The entry of a stored `document_type`, or undefined for a code this version does not know. */
export function documentKind(code: string | null | undefined): DocumentKind | undefined {
  return (DOCUMENT_KINDS as Partial<Record<string, DocumentKind>>)[code ?? ''];
}

/** The id prefix of a document derived from another (a conversion, a credit note): "FAC" → "fac-". */
export function derivedIdPrefix(code: DocumentTypeCode): string {
  return `${DOCUMENT_KINDS[code].numberStem.toLowerCase()}-`;
}

/** The start of every number of `code` in `year`: "FAC-2027-". */
export function numberPrefix(code: DocumentTypeCode, year: number): string {
  return `${DOCUMENT_KINDS[code].numberStem}-${year}-`;
}

/** The section the palette opens for a found document: its kind's, the invoices for unknown kinds. */
export function searchSectionOf(code: string | null | undefined): SectionId {
  return documentKind(code)?.searchSection ?? 'Invoices';
}

/** The document kinds whose list takes a document number to highlight on arrival. */
export const DOCUMENT_SECTIONS: readonly SectionId[] = DOCUMENT_TYPE_CODES.map(
  (code) => DOCUMENT_KINDS[code].section,
);

/** A document made by its creation form: "inv-<ms>", "bl-<ms>", "quote-<ms>", … */
export function newDocumentId(ids: Pick<Ids, 'prefixed'>, type: DocumentTypeCode): string {
  return ids.prefixed(DOCUMENT_KINDS[type].idPrefix);
}

/** A document derived from another (a conversion, a credit note): "fac-<ms>", "av-<ms>", "bl-<ms>". */
export function derivedDocumentId(ids: Pick<Ids, 'prefixed'>, type: DocumentTypeCode): string {
  return ids.prefixed(derivedIdPrefix(type));
}
