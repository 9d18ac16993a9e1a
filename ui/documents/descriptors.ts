// One descriptor per kind of document: its texts and what its screen shows beyond the shared list, form
// and sheet. The list, the form and the sheet read a descriptor; a new kind of document adds one here.

import { ratePercent } from '../common/format';
import type { Language } from '../data/settings';
import type { Dictionary } from '../i18n/language';
import {
  DELIVERY_NOTE_SHEET,
  INVOICE_SHEET,
  PRO_FORMA_SHEET,
  QUOTE_SHEET,
  type SheetVariant,
} from '../sheet/variants';
import {
  DELIVERY_NOTE_TO_INVOICE,
  type DerivationVariant,
  PRO_FORMA_TO_INVOICE,
  quoteConversion,
} from './model';
import type { DocumentTypeCode } from './types';

export interface DocumentTexts {
  title: string;
  subtitle: string;
  addLabel: string;
  searchPlaceholder: string;
  reloadLabel: string;
  columns: {
    number: string;
    client: string;
    issueDate: string;
    amount: string;
    status: string;
    actions: string;
    /** The driver column, for the kinds whose list shows one. */
    driver?: string;
  };
  empty: string;
  unknownClient: string;
  /** The driver column's text for a document without a driver. */
  notAssigned?: string;

  formTitle: (editing: boolean) => string;
  formSubtitle: string;
  backLabel: string;
  numberLabel: string;
  clientLabel: string;
  clientPlaceholder: string;
  issueDateLabel: string;
  dueDateLabel: string;
  driverLabel?: string;
  driverPlaceholder?: string;
  linesTitle: string;
  addLine: string;
  heads: {
    product: string;
    description: string;
    /** The SKU column of the "items" lines. */
    sku?: string;
    quantity: string;
    unitPrice: string;
    total: string;
  };
  productPlaceholder: string;
  /** The description field under the picker of the "items" lines. */
  descriptionPlaceholder?: string;
  removeLine: string;
  notesLabel: string;
  notesPlaceholder: string;
  subtotalLabel: string;
  /** The totals' VAT row of one rate (a fraction). */
  vatLabel: (rate: number) => string;
  totalLabel: string;
  cancelLabel: string;
  submitLabel: (editing: boolean) => string;

  deleteTitle: string;
  deleteMessage: (number: string) => string;
  deleteConfirm: string;
  deleteCancel: string;
  /** The notification of a deletion, '' for none. */
  deleted: string;
  /** The console's label of a failed deletion. */
  deleteFailedLog: string;
  /** The notification of a failed deletion, given the database's text. */
  deleteFailed: (cause: string) => string;
}

/** The fields of the form's first block, in the order they show. */
export type FormField =
  'number' | 'client' | 'issueDate' | 'dueDate' | 'driver' | 'representative' | 'commissionRate';

export interface ConversionTexts {
  menuLabel: string;
  dialogTitle: string;
  /** The dialog's question, naming the proposed number. */
  message: (number: string) => string;
  confirmLabel: string;
  cancelLabel: string;
  success: (number: string) => string;
}

/** A conversion a row menu offers: what it makes, and how the screen words it. */
export interface ConversionEntry {
  variant: (lang: Language) => DerivationVariant;
  texts: (lang: Language) => ConversionTexts;
}

/** The colour of the status badge in the list. */
export type BadgeTone = 'paid' | 'pending' | 'neutral';

export interface DocumentDescriptor {
  type: DocumentTypeCode;
  /** Names the screen in the page (`data-screen`) and the form (`data-form`). */
  screen: string;
  /** The row's number shows its type code before it ("FACTURE FAC-2027-0001"). */
  typeBeforeNumber: boolean;
  /** The form's first block. Driver, representative and commission write their columns when shown. */
  fields: readonly FormField[];
  /**
   * How the lines read: "articles" (picker with the SKU beside the designation, a description column,
   * at least one unit) or "items" (designation alone, the description under the picker once a product is
   * chosen, the SKU shown, any whole quantity).
   */
  lines: 'articles' | 'items';
  /** The list shows the driver and its search matches the driver's name. */
  driverColumn: boolean;
  /** The driver picker writes the plate after the name ("Youssef (12-A-3456)") rather than beside it. */
  driverPlateInLabel?: boolean;
  badgeTone: (status: string) => BadgeTone;
  /** What a row converts into; a converted document can then no longer be converted or edited. */
  conversions: readonly ConversionEntry[];
  /** The A4 sheet of the kind, or null for the kinds shown in a side panel. */
  sheet: SheetVariant | null;
  /** The form watches prices against the catalogue and the client's history. */
  priceWatch: boolean;
  /** The open form takes barcode scans into its lines. */
  takesScans: boolean;
  /** The client picker lists the placeholder clients the sync merge makes. */
  placeholderClients: boolean;
  texts: (lang: Language, t: Dictionary) => DocumentTexts;
}

const pick = (lang: Language, fr: string, en: string) => (lang === 'fr' ? fr : en);

const DELETE_TITLE = (lang: Language) => pick(lang, 'Confirmer la suppression', 'Confirm Deletion');

const INVOICE_FIELDS: readonly FormField[] = [
  'number',
  'client',
  'issueDate',
  'dueDate',
  'driver',
  'representative',
  'commissionRate',
];
const PLAIN_FIELDS: readonly FormField[] = ['number', 'client', 'issueDate', 'dueDate'];

/** Grey once converted, orange before: the badge of quotes and pro forma invoices. */
const convertedGrey = (status: string): BadgeTone => (status === 'CONVERTED' ? 'neutral' : 'pending');

export const INVOICE_DESCRIPTOR: DocumentDescriptor = {
  type: 'FACTURE',
  screen: 'invoices',
  typeBeforeNumber: true,
  fields: INVOICE_FIELDS,
  lines: 'articles',
  driverColumn: false,
  badgeTone: (status) => (status === 'PAID' ? 'paid' : 'neutral'),
  conversions: [],
  sheet: INVOICE_SHEET,
  priceWatch: true,
  takesScans: true,
  placeholderClients: false,
  texts: (lang, t) => ({
    title: t.navInvoices,
    subtitle: pick(
      lang,
      'Gérez vos factures et suivis de paiements',
      'Manage your invoices and payment tracking.',
    ),
    addLabel: t.newInvoice,
    searchPlaceholder: 'Filter by invoice code or client...',
    reloadLabel: t.retry,
    columns: {
      number: t.invoiceNumber,
      client: t.billTo,
      issueDate: t.issueDate,
      amount: t.totalTTC,
      status: 'Status',
      actions: t.actions || 'Actions',
    },
    empty: 'No invoices found in local database cache.',
    unknownClient: 'Unknown Client',
    formTitle: (editing) => (editing ? t.editOfflineInvoice : t.createOfflineInvoice),
    formSubtitle: t.fillDetailsOfflineInvoice,
    backLabel: `← ${t.backToList}`,
    numberLabel: 'Invoice Number',
    clientLabel: 'Bill To / Client *',
    clientPlaceholder: 'Select a Client...',
    issueDateLabel: 'Issue Date',
    dueDateLabel: 'Due Date',
    driverLabel: 'Driver (Livreur)',
    driverPlaceholder: 'Select Driver...',
    linesTitle: 'Invoice Articles',
    addLine: 'Add Article',
    heads: {
      product: 'Product *',
      description: 'Description',
      quantity: 'Qty',
      unitPrice: 'Unit Price (MAD)',
      total: 'Total (MAD)',
    },
    productPlaceholder: 'Choose item...',
    removeLine: 'Remove row',
    notesLabel: 'Notes / Remarks',
    notesPlaceholder: 'e.g. Paiement à la livraison...',
    subtotalLabel: 'Subtotal HT:',
    vatLabel: (rate) => `TVA (${ratePercent(rate, lang)}%):`,
    totalLabel: 'TOTAL TTC:',
    cancelLabel: t.cancelLabel,
    submitLabel: (editing) => (editing ? t.saveChanges : t.saveOfflineInvoice),
    deleteTitle: DELETE_TITLE(lang),
    deleteMessage: (number) =>
      pick(
        lang,
        `Êtes-vous sûr de vouloir supprimer la facture "${number}" ? Cette action est irréversible.`,
        `Are you sure you want to delete invoice "${number}"? This action is permanent and cannot be undone.`,
      ),
    deleteConfirm: pick(lang, 'Supprimer', 'Delete'),
    deleteCancel: pick(lang, 'Annuler', 'Cancel'),
    deleted: pick(lang, 'Facture supprimée avec succès.', 'Invoice successfully deleted.'),
    deleteFailedLog: 'Error deleting invoice',
    deleteFailed: () => 'Error deleting invoice',
  }),
};

export const CREDIT_NOTE_DESCRIPTOR: DocumentDescriptor = {
  type: 'AVOIR',
  screen: 'credit-notes',
  typeBeforeNumber: false,
  fields: PLAIN_FIELDS,
  lines: 'articles',
  driverColumn: false,
  badgeTone: () => 'neutral',
  conversions: [],
  sheet: null,
  priceWatch: false,
  takesScans: false,
  placeholderClients: true,
  texts: (lang, t) => ({
    title: t.navCreditNotes || pick(lang, 'Avoirs', 'Credit Notes'),
    subtitle: pick(lang, 'Consultez et gérez vos avoirs.', 'View and manage your credit notes.'),
    addLabel: pick(lang, 'Créer un Avoir', 'Create Credit Note'),
    searchPlaceholder: pick(
      lang,
      'Filtrer par code avoir ou client...',
      'Filter by credit note code or client...',
    ),
    reloadLabel: t.retry || 'Refresh',
    columns:
      lang === 'fr'
        ? {
            number: "Numéro de l'Avoir",
            client: 'Client',
            issueDate: "Date d'émission",
            amount: 'Montant',
            status: 'Status',
            actions: 'Actions',
          }
        : {
            number: t.invoiceNumber || 'Credit Note Number',
            client: t.billTo || 'Client',
            issueDate: t.issueDate || 'Issue Date',
            amount: t.totalTTC || 'Amount',
            status: 'Status',
            actions: 'Actions',
          },
    empty: pick(
      lang,
      'Aucun avoir trouvé dans la base de données locale.',
      'No credit notes found in local database cache.',
    ),
    unknownClient: 'Unknown Client',
    formTitle: () => pick(lang, 'Créer un Nouvel Avoir Hors Ligne', 'Create New Offline Credit Note'),
    formSubtitle: '',
    backLabel: '',
    numberLabel: pick(lang, "Numéro de l'Avoir", 'Credit Note Number'),
    clientLabel: 'Client *',
    clientPlaceholder: pick(lang, 'Sélectionner un Client...', 'Select a Client...'),
    issueDateLabel: pick(lang, "Date d'émission", 'Issue Date'),
    dueDateLabel: pick(lang, "Date d'échéance", 'Due Date'),
    linesTitle: pick(lang, "Articles de l'Avoir", 'Credit Note Articles'),
    addLine: pick(lang, 'Ajouter un Article', 'Add Article'),
    heads: {
      product: pick(lang, 'Produit *', 'Product *'),
      description: 'Description',
      quantity: pick(lang, 'Qté', 'Qty'),
      unitPrice: pick(lang, 'Prix Unitaire (MAD)', 'Unit Price (MAD)'),
      total: 'Total (MAD)',
    },
    productPlaceholder: pick(lang, 'Choisir un article...', 'Choose item...'),
    removeLine: pick(lang, 'Supprimer la ligne', 'Remove row'),
    notesLabel: 'Notes / Conditions',
    notesPlaceholder: pick(
      lang,
      "ex. Motif d'avoir : retour de marchandise endommagée...",
      "e.g. Motif d'avoir: retour de marchandise endommagée...",
    ),
    subtotalLabel: pick(lang, 'Sous-total HT :', 'Subtotal HT:'),
    vatLabel: (rate: number) =>
      pick(lang, `TVA (${ratePercent(rate, lang)}%) :`, `VAT (${ratePercent(rate, lang)}%):`),
    totalLabel: pick(lang, 'TOTAL TTC :', 'TOTAL TTC:'),
    cancelLabel: pick(lang, 'Annuler', 'Cancel'),
    submitLabel: () => pick(lang, "Enregistrer l'Avoir", 'Save Credit Note'),
    deleteTitle: DELETE_TITLE(lang),
    deleteMessage: (number) =>
      pick(
        lang,
        `Êtes-vous sûr de vouloir supprimer l'avoir "${number}" ? Cette action est irréversible.`,
        `Are you sure you want to delete credit note "${number}"? This action is permanent and cannot be undone.`,
      ),
    deleteConfirm: pick(lang, 'Supprimer', 'Delete'),
    deleteCancel: pick(lang, 'Annuler', 'Cancel'),
    deleted: pick(lang, 'Avoir supprimé avec succès.', 'Credit note successfully deleted.'),
    deleteFailedLog: 'Error deleting credit note',
    deleteFailed: () => 'Error deleting credit note',
  }),
};

// ---------------------------------------------------------------------------------------------------
// The sales chain: quotes, pro forma invoices and delivery notes

/** The texts the quote and delivery-note screens share (their lines block, totals and buttons). */
const itemsTexts = (lang: Language) => ({
  linesTitle: pick(lang, "Lignes d'articles", 'Line Items (Articles)'),
  addLine: pick(lang, 'Ajouter une ligne', 'Add Row'),
  heads: {
    product: pick(lang, 'Description du produit / article', 'Product / Item Description'),
    description: 'Description',
    sku: 'SKU',
    quantity: pick(lang, 'Quantité', 'Quantity'),
    unitPrice: pick(lang, 'Prix unitaire', 'Unit Price'),
    total: 'Total',
  },
  productPlaceholder: pick(lang, 'Choisir un produit...', 'Choose Product...'),
  descriptionPlaceholder: pick(lang, 'Description personnalisée...', 'Custom description...'),
  removeLine: 'Remove row',
});

/** The parts every screen of the chain words alike. */
const chainTexts = (lang: Language, t: Dictionary) => ({
  reloadLabel: t.retry || 'Refresh',
  unknownClient: 'Unknown Client',
  backLabel: `← ${pick(lang, 'Retour à la liste', 'Back to List')}`,
  clientLabel: 'Client *',
  issueDateLabel: pick(lang, "Date d'émission", 'Issue Date'),
  dueDateLabel: pick(lang, "Date d'échéance", 'Due Date'),
  subtotalLabel: pick(lang, 'Sous-total HT :', 'Subtotal HT:'),
  vatLabel: (rate: number) =>
    pick(lang, `TVA (${ratePercent(rate, lang)}%) :`, `VAT (${ratePercent(rate, lang)}%):`),
  totalLabel: pick(lang, 'TOTAL TTC :', 'TOTAL TTC:'),
  cancelLabel: pick(lang, 'Annuler', 'Cancel'),
  deleteTitle: DELETE_TITLE(lang),
  deleteConfirm: pick(lang, 'Supprimer', 'Delete'),
  deleteCancel: pick(lang, 'Annuler', 'Cancel'),
  deleted: '',
  deleteFailed: (cause: string) => `Error: ${cause}`,
});

/** The list's column heads of quotes and pro forma invoices: French texts, or the dictionary's. */
const chainColumns = (lang: Language, t: Dictionary, frNumber: string, enNumber: string) =>
  lang === 'fr'
    ? {
        number: frNumber,
        client: 'Client',
        issueDate: "Date d'émission",
        amount: 'Montant',
        status: 'Status',
        actions: 'Actions',
      }
    : {
        number: enNumber,
        client: t.billTo || 'Client',
        issueDate: t.issueDate || 'Issue Date',
        amount: t.totalTTC || 'Amount',
        status: 'Status',
        actions: 'Actions',
      };

const permanent = (lang: Language, fr: string, en: string) =>
  pick(
    lang,
    `Êtes-vous sûr de vouloir supprimer ${fr} ? Cette action est irréversible.`,
    `Are you sure you want to delete ${en}? This action is permanent and cannot be undone.`,
  );

const quoteInto = (target: 'BON_LIVRAISON' | 'FACTURE'): ConversionEntry => ({
  variant: (lang) => quoteConversion(target, lang),
  texts: (lang) => {
    const name =
      target === 'FACTURE'
        ? pick(lang, 'Facture', 'Invoice')
        : pick(lang, 'Bon de Livraison', 'Delivery Note');
    return {
      menuLabel:
        target === 'FACTURE'
          ? pick(lang, 'Convertir en Facture', 'Convert to Invoice')
          : pick(lang, 'Convertir en BL', 'Convert to BL'),
      dialogTitle: pick(lang, 'Confirmer la conversion', 'Confirm Conversion'),
      message: (number) =>
        pick(
          lang,
          `Êtes-vous sûr de vouloir convertir ce devis en ${name} (${number}) ?`,
          `Are you sure you want to convert this quote into a ${name} (${number})?`,
        ),
      confirmLabel: pick(lang, 'Convertir', 'Convert'),
      cancelLabel: pick(lang, 'Annuler', 'Cancel'),
      success: (number) =>
        pick(
          lang,
          `Devis converti en ${name} ${number} avec succès !`,
          `Quote successfully converted into ${name} ${number}!`,
        ),
    };
  },
});

export const QUOTE_DESCRIPTOR: DocumentDescriptor = {
  type: 'DEVIS',
  screen: 'quotes',
  typeBeforeNumber: false,
  fields: PLAIN_FIELDS,
  lines: 'items',
  driverColumn: false,
  badgeTone: convertedGrey,
  conversions: [quoteInto('BON_LIVRAISON'), quoteInto('FACTURE')],
  sheet: QUOTE_SHEET,
  priceWatch: false,
  takesScans: true,
  placeholderClients: false,
  texts: (lang, t) => ({
    ...chainTexts(lang, t),
    ...itemsTexts(lang),
    title: t.navQuotes || pick(lang, 'Devis', 'Quotes'),
    subtitle: pick(lang, 'Consultez et gérez vos devis.', 'View and manage your quotes.'),
    addLabel: pick(lang, 'Créer un Devis', 'Create Quote'),
    searchPlaceholder: pick(
      lang,
      'Filtrer par code de devis ou client...',
      'Filter by quote code or client...',
    ),
    columns: chainColumns(lang, t, 'Numéro du Devis', 'Quote Number'),
    empty: pick(
      lang,
      'Aucun devis trouvé dans la base de données locale.',
      'No quotes found in local database cache.',
    ),
    formTitle: (editing) =>
      editing
        ? pick(lang, 'Modifier le devis local', 'Edit Offline Quote')
        : pick(lang, 'Créer un nouveau devis local', 'Create New Offline Quote'),
    formSubtitle: pick(
      lang,
      'Remplissez les détails ci-dessous pour enregistrer le devis hors ligne.',
      'Fill in the details below to record the offline quote.',
    ),
    numberLabel: pick(lang, 'Numéro du Devis', 'Quote Number'),
    clientPlaceholder: pick(lang, 'Choisir un client...', 'Select Client...'),
    notesLabel: 'Notes / Conditions',
    notesPlaceholder: pick(lang, 'ex: Validité du devis: 30 jours...', 'e.g. Validité du devis: 30 jours...'),
    submitLabel: (editing) =>
      editing
        ? pick(lang, 'Enregistrer', 'Save Changes')
        : pick(lang, 'Créer le devis hors ligne', 'Save Offline Quote'),
    deleteMessage: (number) => permanent(lang, `le devis "${number}"`, `quote "${number}"`),
    deleteFailedLog: 'Failed to delete quote:',
  }),
};

export const PRO_FORMA_DESCRIPTOR: DocumentDescriptor = {
  type: 'PROFORMA',
  screen: 'pro-forma',
  typeBeforeNumber: false,
  fields: PLAIN_FIELDS,
  lines: 'articles',
  driverColumn: false,
  badgeTone: convertedGrey,
  conversions: [
    {
      variant: () => PRO_FORMA_TO_INVOICE,
      texts: (lang) => ({
        menuLabel: pick(lang, 'Convertir en Facture', 'Convert to Invoice'),
        dialogTitle: pick(lang, 'Confirmer la conversion', 'Confirm Conversion'),
        message: (number) =>
          pick(
            lang,
            `Êtes-vous sûr de vouloir convertir ce Pro Forma en Facture (${number}) ?`,
            `Are you sure you want to convert this Pro Forma into Invoice (${number})?`,
          ),
        confirmLabel: pick(lang, 'Convertir', 'Convert'),
        cancelLabel: pick(lang, 'Annuler', 'Cancel'),
        success: (number) =>
          pick(
            lang,
            `Pro Forma converti en Facture avec succès ! Facture générée : ${number}`,
            `Pro Forma successfully converted into invoice ${number}!`,
          ),
      }),
    },
  ],
  sheet: PRO_FORMA_SHEET,
  priceWatch: false,
  takesScans: false,
  placeholderClients: false,
  texts: (lang, t) => ({
    ...chainTexts(lang, t),
    title: t.navProForma || 'Pro Forma',
    subtitle: pick(
      lang,
      'Consultez et gérez vos factures pro forma.',
      'View and manage your pro forma invoices.',
    ),
    addLabel: pick(lang, 'Créer un Pro Forma', 'Create Pro Forma'),
    searchPlaceholder: pick(
      lang,
      'Filtrer par code pro forma ou client...',
      'Filter by pro forma code or client...',
    ),
    columns: chainColumns(lang, t, 'Numéro Pro Forma', 'Pro Forma Number'),
    empty: pick(
      lang,
      'Aucun pro forma trouvé dans la base de données locale.',
      'No pro formas found in local database cache.',
    ),
    // One heading and one button for creating and editing alike.
    formTitle: () => pick(lang, 'Créer une facture pro forma locale', 'Create New Offline Pro Forma'),
    formSubtitle: pick(
      lang,
      'Remplissez les détails ci-dessous pour enregistrer la facture pro forma hors ligne.',
      'Fill in the details below to record the pro forma invoice.',
    ),
    numberLabel: pick(lang, 'Numéro Pro Forma', 'Pro Forma Number'),
    clientPlaceholder: pick(lang, 'Choisir un client...', 'Select a Client...'),
    linesTitle: pick(lang, 'Articles Pro Forma', 'Pro Forma Items'),
    addLine: pick(lang, 'Ajouter un article', 'Add Article'),
    heads: {
      product: pick(lang, 'Produit *', 'Product *'),
      description: 'Description',
      quantity: pick(lang, 'Qté', 'Qty'),
      unitPrice: pick(lang, 'Prix unitaire (MAD)', 'Unit Price (MAD)'),
      total: 'Total (MAD)',
    },
    productPlaceholder: pick(lang, 'Choisir un article...', 'Choose item...'),
    removeLine: 'Remove row',
    notesLabel: 'Notes / Conditions',
    notesPlaceholder: pick(
      lang,
      'ex: Conditions de règlement pro forma...',
      'e.g. Conditions de règlement pro forma...',
    ),
    submitLabel: () => pick(lang, 'Créer le pro forma hors ligne', 'Save Pro Forma'),
    deleteMessage: (number) => permanent(lang, `la facture pro forma "${number}"`, `pro forma "${number}"`),
    deleteFailedLog: 'Failed to delete pro forma:',
  }),
};

export const DELIVERY_NOTE_DESCRIPTOR: DocumentDescriptor = {
  type: 'BON_LIVRAISON',
  screen: 'delivery-notes',
  typeBeforeNumber: false,
  // No due-date field: the note keeps the due date the form holds.
  fields: ['number', 'client', 'driver', 'issueDate'],
  lines: 'items',
  driverColumn: true,
  driverPlateInLabel: true,
  badgeTone: () => 'neutral',
  conversions: [
    {
      variant: () => DELIVERY_NOTE_TO_INVOICE,
      texts: (lang) => ({
        menuLabel: pick(lang, 'Facturer', 'Invoice Document'),
        dialogTitle: pick(lang, 'Confirmer la facturation', 'Confirm Invoicing'),
        message: (number) =>
          pick(
            lang,
            `Êtes-vous sûr de vouloir facturer ce bon de livraison (${number}) ?`,
            `Are you sure you want to invoice this delivery note (${number})?`,
          ),
        confirmLabel: pick(lang, 'Facturer', 'Invoice'),
        cancelLabel: pick(lang, 'Annuler', 'Cancel'),
        success: (number) =>
          pick(
            lang,
            `Bon de livraison facturé avec succès ! Facture générée : ${number}`,
            `Delivery note successfully converted into invoice ${number}!`,
          ),
      }),
    },
  ],
  sheet: DELIVERY_NOTE_SHEET,
  priceWatch: false,
  takesScans: true,
  placeholderClients: false,
  texts: (lang, t) => ({
    ...chainTexts(lang, t),
    ...itemsTexts(lang),
    title: t.navDeliveryNotes || pick(lang, 'Bons de Livraison', 'Delivery Notes'),
    subtitle: pick(lang, 'Consultez et gérez vos bons de livraison.', 'View and manage your delivery notes.'),
    addLabel: pick(lang, 'Créer un BL', 'Create Delivery Note'),
    searchPlaceholder: pick(
      lang,
      'Filtrer par numéro de BL, client ou livreur...',
      'Filter by BL number, client, or driver...',
    ),
    columns: {
      number: pick(lang, 'Numéro du BL', 'BL Number'),
      client: 'Client',
      issueDate: pick(lang, "Date d'émission", 'Issue Date'),
      driver: pick(lang, 'Chauffeur / Livreur', 'Driver / Livreur'),
      amount: pick(lang, 'Montant', 'Amount'),
      status: 'Status',
      actions: 'Actions',
    },
    notAssigned: pick(lang, 'Non assigné', 'Not Assigned'),
    empty: pick(
      lang,
      'Aucun bon de livraison trouvé dans la base de données locale.',
      'No delivery notes found in local database cache.',
    ),
    formTitle: (editing) =>
      editing
        ? pick(lang, 'Modifier le bon de livraison local', 'Edit Offline Delivery Note')
        : pick(lang, 'Créer un nouveau bon de livraison local', 'Create New Offline Delivery Note'),
    formSubtitle: pick(
      lang,
      'Remplissez les détails ci-dessous pour enregistrer le bon de livraison hors ligne.',
      'Fill in the details below to record the delivery note.',
    ),
    numberLabel: pick(lang, 'Numéro du BL', 'BL Number'),
    clientPlaceholder: pick(lang, 'Choisir un client...', 'Select Client...'),
    driverLabel: pick(lang, 'Chauffeur (Livreur)', 'Driver (Livreur)'),
    driverPlaceholder: pick(lang, 'Assigner un chauffeur...', 'Assign driver...'),
    notesLabel: pick(lang, 'Notes / Remarques', 'Notes / Remarks'),
    notesPlaceholder: pick(
      lang,
      'ex: Marchandise livrée en bon état...',
      'e.g. Marchandise livrée en bon état...',
    ),
    submitLabel: (editing) =>
      editing
        ? pick(lang, 'Enregistrer', 'Save Changes')
        : pick(lang, 'Créer le bon de livraison hors ligne', 'Save Delivery Note'),
    deleteMessage: (number) =>
      permanent(lang, `le bon de livraison "${number}"`, `delivery note "${number}"`),
    deleteFailedLog: 'Failed to delete BL:',
  }),
};
