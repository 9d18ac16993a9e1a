// One descriptor per kind of document: its texts and what its screen shows beyond the shared list, form
// and sheet. The list, the form and the sheet read a descriptor; a new kind of document adds one here.

import type { Language } from '../data/settings';
import type { Dictionary } from '../i18n/language';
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
  };
  empty: string;
  unknownClient: string;

  formTitle: (editing: boolean) => string;
  formSubtitle: string;
  backLabel: string;
  numberLabel: string;
  clientLabel: string;
  clientPlaceholder: string;
  issueDateLabel: string;
  dueDateLabel: string;
  linesTitle: string;
  addLine: string;
  heads: { product: string; description: string; quantity: string; unitPrice: string; total: string };
  productPlaceholder: string;
  removeLine: string;
  notesLabel: string;
  notesPlaceholder: string;
  subtotalLabel: string;
  vatLabel: string;
  totalLabel: string;
  cancelLabel: string;
  submitLabel: (editing: boolean) => string;

  deleteTitle: string;
  deleteMessage: (number: string) => string;
  deleteConfirm: string;
  deleteCancel: string;
  deleted: string;
  deleteFailed: string;
}

export interface DocumentDescriptor {
  type: DocumentTypeCode;
  /** Names the screen in the page (`data-screen`) and the form (`data-form`). */
  screen: string;
  /** The row's number shows its type code before it ("FACTURE FAC-2027-0001"). */
  typeBeforeNumber: boolean;
  /** Driver and representative pickers, commission. */
  salesFields: boolean;
  /** The form watches prices against the catalogue and the client's history. */
  priceWatch: boolean;
  /** The open form takes barcode scans into its lines. */
  takesScans: boolean;
  /** The client picker lists the placeholder clients the sync merge makes. */
  placeholderClients: boolean;
  /** How the documents are looked at: the A4 sheet, or the side panel. */
  view: 'sheet' | 'panel';
  texts: (lang: Language, t: Dictionary) => DocumentTexts;
}

const pick = (lang: Language, fr: string, en: string) => (lang === 'fr' ? fr : en);

const DELETE_TITLE = (lang: Language) => pick(lang, 'Confirmer la suppression', 'Confirm Deletion');

export const INVOICE_DESCRIPTOR: DocumentDescriptor = {
  type: 'FACTURE',
  screen: 'invoices',
  typeBeforeNumber: true,
  salesFields: true,
  priceWatch: true,
  takesScans: true,
  placeholderClients: false,
  view: 'sheet',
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
    vatLabel: 'TVA (20% average):',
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
    deleteFailed: 'Error deleting invoice',
  }),
};

export const CREDIT_NOTE_DESCRIPTOR: DocumentDescriptor = {
  type: 'AVOIR',
  screen: 'credit-notes',
  typeBeforeNumber: false,
  salesFields: false,
  priceWatch: false,
  takesScans: false,
  placeholderClients: true,
  view: 'panel',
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
    vatLabel: pick(lang, 'TVA (20% en moyenne) :', 'TVA (20% average):'),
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
    deleteFailed: 'Error deleting credit note',
  }),
};
