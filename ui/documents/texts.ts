// The document screens' words in both interface languages: each kind's list, form and deletion, the
// conversions, the row menu and the notices of the actions. Words the dictionary holds are taken from it
// by name; an English label the French screens keep is written out in both languages on purpose.

import { ratePercent } from '../common/format';
import type { Language } from '../data/settings';
import { en as EN, fr as FR } from '../i18n/dictionary';
import type { ConversionId, DocumentTypeCode, RowActionId } from './kinds';

export interface KindTexts {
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
  /** The form's way back to the list; '' for a close button instead. */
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

export interface ConversionTexts {
  /** The target's name in the stored title of the new document, where the conversion names it. */
  targetWord?: string;
  menuLabel: string;
  dialogTitle: string;
  /** The dialog's question, naming the proposed number. */
  message: (number: string) => string;
  confirmLabel: string;
  cancelLabel: string;
  success: (number: string) => string;
}

export interface DocumentsTexts {
  kinds: Record<DocumentTypeCode, KindTexts>;
  conversions: Record<ConversionId, ConversionTexts>;
  actions: Record<RowActionId, string>;
  creditNote: {
    title: string;
    message: (number: string) => string;
    confirm: string;
    cancel: string;
    created: (number: string) => string;
  };
  noEmail: (number: string) => string;
  mailDraftOpened: (number: string, email: string) => string;
  mail: {
    subject: (number: string) => string;
    body: (number: string) => string[];
    online: (url: string) => string;
    closing: string;
  };
  statusChanged: (status: string) => string;
  statusFailed: string;
  /** The notification of a refused action, given the database's text. */
  failed: (cause: string) => string;
  printLabel: string;
  closeLabel: string;
  scanNotFound: (barcode: string) => string;
  scanAdded: (designation: string) => string;
  representativeLabel: string;
  representativePlaceholder: string;
  noRepresentative: string;
  commissionRateLabel: string;
  expectedCommission: string;
  /** The note of an edited invoice whose cheques and bills no longer add up to its total. */
  instrumentsDisagree: (sum: string, total: string) => string;
  anomalyDiscount: (percent: number, price: number) => string;
  anomalyHistory: (percent: number, price: number) => string;
}

/** The form's sentence for a save the database refused, the same in both languages. */
export const SAVE_FAILED_TEXTS: Readonly<Record<DocumentTypeCode, string>> = {
  FACTURE: 'Failed to save invoice offline.',
  AVOIR: 'Failed to save credit note offline.',
  BON_LIVRAISON: 'Failed to save delivery note offline.',
  DEVIS: 'Failed to save quote offline.',
  PROFORMA: 'Failed to save pro forma offline.',
};

/** Every kind's list keeps these heads and this placeholder in English. */
const ENGLISH_KEPT = { status: 'Status', actions: 'Actions', unknownClient: 'Unknown Client' };

/** The side panel of a credit note, English in both languages (credit notes have no printed sheet). */
export const CREDIT_NOTE_PANEL_TEXTS = {
  badge: (status: string) => `AVOIR (${status})`,
  information: 'Credit Note Information',
  issueDate: 'Issue Date',
  dueDate: 'Due Date',
  noDueDate: 'N/A',
  billTo: 'Client / Bill To',
  unknownClient: ENGLISH_KEPT.unknownClient,
  articles: 'Articles (Line Items)',
  noArticles: 'No articles found.',
  sku: (sku: string) => `SKU: ${sku} | `,
  notes: 'Notes / Remarks',
  subtotal: 'Subtotal HT:',
  vat: 'TVA:',
  total: 'TOTAL TTC:',
} as const;

// ---------------------------------------------------------------------------------------------------
// Parts the French and English screens share word for word

/** The invoice form keeps its English labels in French too. */
const INVOICE_FORM_WORDS = {
  searchPlaceholder: 'Filter by invoice code or client...',
  empty: 'No invoices found in local database cache.',
  unknownClient: ENGLISH_KEPT.unknownClient,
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
  totalLabel: 'TOTAL TTC:',
  deleteFailedLog: 'Error deleting invoice',
  deleteFailed: () => 'Error deleting invoice',
};

const ACTION_FAILED = (cause: string) => `Error: ${cause}`;

// ---------------------------------------------------------------------------------------------------
// French

const FR_CHAIN = {
  reloadLabel: FR.retry,
  unknownClient: ENGLISH_KEPT.unknownClient,
  backLabel: '← Retour à la liste',
  clientLabel: 'Client *',
  issueDateLabel: "Date d'émission",
  dueDateLabel: "Date d'échéance",
  subtotalLabel: 'Sous-total HT :',
  vatLabel: (rate: number) => `TVA (${ratePercent(rate, 'fr')}%) :`,
  totalLabel: 'TOTAL TTC :',
  cancelLabel: 'Annuler',
  deleteTitle: 'Confirmer la suppression',
  deleteConfirm: 'Supprimer',
  deleteCancel: 'Annuler',
  deleted: '',
  deleteFailed: ACTION_FAILED,
};

const FR_ITEMS = {
  linesTitle: "Lignes d'articles",
  addLine: 'Ajouter une ligne',
  heads: {
    product: 'Description du produit / article',
    description: 'Description',
    sku: 'SKU',
    quantity: 'Quantité',
    unitPrice: 'Prix unitaire',
    total: 'Total',
  },
  productPlaceholder: 'Choisir un produit...',
  descriptionPlaceholder: 'Description personnalisée...',
  removeLine: 'Remove row',
};

const frColumns = (number: string) => ({
  number,
  client: 'Client',
  issueDate: "Date d'émission",
  amount: 'Montant',
  status: ENGLISH_KEPT.status,
  actions: ENGLISH_KEPT.actions,
});

const frPermanent = (what: string) =>
  `Êtes-vous sûr de vouloir supprimer ${what} ? Cette action est irréversible.`;

const FR_TEXTS: DocumentsTexts = {
  kinds: {
    FACTURE: {
      ...INVOICE_FORM_WORDS,
      title: FR.navInvoices,
      subtitle: 'Gérez vos factures et suivis de paiements',
      addLabel: FR.newInvoice,
      reloadLabel: FR.retry,
      columns: {
        number: FR.invoiceNumber,
        client: FR.billTo,
        issueDate: FR.issueDate,
        amount: FR.totalTTC,
        status: ENGLISH_KEPT.status,
        actions: FR.actions,
      },
      formTitle: (editing) => (editing ? FR.editOfflineInvoice : FR.createOfflineInvoice),
      formSubtitle: FR.fillDetailsOfflineInvoice,
      backLabel: `← ${FR.backToList}`,
      vatLabel: (rate) => `TVA (${ratePercent(rate, 'fr')}%):`,
      cancelLabel: FR.cancelLabel,
      submitLabel: (editing) => (editing ? FR.saveChanges : FR.saveOfflineInvoice),
      deleteTitle: FR_CHAIN.deleteTitle,
      deleteMessage: (number) => frPermanent(`la facture "${number}"`),
      deleteConfirm: FR_CHAIN.deleteConfirm,
      deleteCancel: FR_CHAIN.deleteCancel,
      deleted: 'Facture supprimée avec succès.',
    },
    AVOIR: {
      ...FR_CHAIN,
      title: FR.navCreditNotes,
      subtitle: 'Consultez et gérez vos avoirs.',
      addLabel: 'Créer un Avoir',
      searchPlaceholder: 'Filtrer par code avoir ou client...',
      columns: frColumns("Numéro de l'Avoir"),
      empty: 'Aucun avoir trouvé dans la base de données locale.',
      formTitle: () => 'Créer un Nouvel Avoir Hors Ligne',
      formSubtitle: '',
      backLabel: '',
      numberLabel: "Numéro de l'Avoir",
      clientPlaceholder: 'Sélectionner un Client...',
      linesTitle: "Articles de l'Avoir",
      addLine: 'Ajouter un Article',
      heads: {
        product: 'Produit *',
        description: 'Description',
        quantity: 'Qté',
        unitPrice: 'Prix Unitaire (MAD)',
        total: 'Total (MAD)',
      },
      productPlaceholder: 'Choisir un article...',
      removeLine: 'Supprimer la ligne',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: "ex. Motif d'avoir : retour de marchandise endommagée...",
      submitLabel: () => "Enregistrer l'Avoir",
      deleteMessage: (number) => frPermanent(`l'avoir "${number}"`),
      deleted: 'Avoir supprimé avec succès.',
      deleteFailedLog: 'Error deleting credit note',
      deleteFailed: () => 'Error deleting credit note',
    },
    DEVIS: {
      ...FR_CHAIN,
      ...FR_ITEMS,
      title: FR.navQuotes,
      subtitle: 'Consultez et gérez vos devis.',
      addLabel: 'Créer un Devis',
      searchPlaceholder: 'Filtrer par code de devis ou client...',
      columns: frColumns('Numéro du Devis'),
      empty: 'Aucun devis trouvé dans la base de données locale.',
      formTitle: (editing) => (editing ? 'Modifier le devis local' : 'Créer un nouveau devis local'),
      formSubtitle: 'Remplissez les détails ci-dessous pour enregistrer le devis hors ligne.',
      numberLabel: 'Numéro du Devis',
      clientPlaceholder: 'Choisir un client...',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: 'ex: Validité du devis: 30 jours...',
      submitLabel: (editing) => (editing ? 'Enregistrer' : 'Créer le devis hors ligne'),
      deleteMessage: (number) => frPermanent(`le devis "${number}"`),
      deleteFailedLog: 'Failed to delete quote:',
    },
    PROFORMA: {
      ...FR_CHAIN,
      title: FR.navProForma,
      subtitle: 'Consultez et gérez vos factures pro forma.',
      addLabel: 'Créer un Pro Forma',
      searchPlaceholder: 'Filtrer par code pro forma ou client...',
      columns: frColumns('Numéro Pro Forma'),
      empty: 'Aucun pro forma trouvé dans la base de données locale.',
      // One heading and one button for creating and editing alike.
      formTitle: () => 'Créer une facture pro forma locale',
      formSubtitle: 'Remplissez les détails ci-dessous pour enregistrer la facture pro forma hors ligne.',
      numberLabel: 'Numéro Pro Forma',
      clientPlaceholder: 'Choisir un client...',
      linesTitle: 'Articles Pro Forma',
      addLine: 'Ajouter un article',
      heads: {
        product: 'Produit *',
        description: 'Description',
        quantity: 'Qté',
        unitPrice: 'Prix unitaire (MAD)',
        total: 'Total (MAD)',
      },
      productPlaceholder: 'Choisir un article...',
      removeLine: 'Remove row',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: 'ex: Conditions de règlement pro forma...',
      submitLabel: () => 'Créer le pro forma hors ligne',
      deleteMessage: (number) => frPermanent(`la facture pro forma "${number}"`),
      deleteFailedLog: 'Failed to delete pro forma:',
    },
    BON_LIVRAISON: {
      ...FR_CHAIN,
      ...FR_ITEMS,
      title: FR.navDeliveryNotes,
      subtitle: 'Consultez et gérez vos bons de livraison.',
      addLabel: 'Créer un BL',
      searchPlaceholder: 'Filtrer par numéro de BL, client ou livreur...',
      columns: { ...frColumns('Numéro du BL'), driver: 'Chauffeur / Livreur' },
      notAssigned: 'Non assigné',
      empty: 'Aucun bon de livraison trouvé dans la base de données locale.',
      formTitle: (editing) =>
        editing ? 'Modifier le bon de livraison local' : 'Créer un nouveau bon de livraison local',
      formSubtitle: 'Remplissez les détails ci-dessous pour enregistrer le bon de livraison hors ligne.',
      numberLabel: 'Numéro du BL',
      clientPlaceholder: 'Choisir un client...',
      driverLabel: 'Chauffeur (Livreur)',
      driverPlaceholder: 'Assigner un chauffeur...',
      notesLabel: 'Notes / Remarques',
      notesPlaceholder: 'ex: Marchandise livrée en bon état...',
      submitLabel: (editing) => (editing ? 'Enregistrer' : 'Créer le bon de livraison hors ligne'),
      deleteMessage: (number) => frPermanent(`le bon de livraison "${number}"`),
      deleteFailedLog: 'Failed to delete BL:',
    },
  },
  conversions: {
    'quote-to-delivery-note': {
      targetWord: 'Bon de Livraison',
      menuLabel: 'Convertir en BL',
      dialogTitle: 'Confirmer la conversion',
      message: (number) => `Êtes-vous sûr de vouloir convertir ce devis en Bon de Livraison (${number}) ?`,
      confirmLabel: 'Convertir',
      cancelLabel: 'Annuler',
      success: (number) => `Devis converti en Bon de Livraison ${number} avec succès !`,
    },
    'quote-to-invoice': {
      targetWord: 'Facture',
      menuLabel: 'Convertir en Facture',
      dialogTitle: 'Confirmer la conversion',
      message: (number) => `Êtes-vous sûr de vouloir convertir ce devis en Facture (${number}) ?`,
      confirmLabel: 'Convertir',
      cancelLabel: 'Annuler',
      success: (number) => `Devis converti en Facture ${number} avec succès !`,
    },
    'pro-forma-to-invoice': {
      menuLabel: 'Convertir en Facture',
      dialogTitle: 'Confirmer la conversion',
      message: (number) => `Êtes-vous sûr de vouloir convertir ce Pro Forma en Facture (${number}) ?`,
      confirmLabel: 'Convertir',
      cancelLabel: 'Annuler',
      success: (number) => `Pro Forma converti en Facture avec succès ! Facture générée : ${number}`,
    },
    'delivery-note-to-invoice': {
      menuLabel: 'Facturer',
      dialogTitle: 'Confirmer la facturation',
      message: (number) => `Êtes-vous sûr de vouloir facturer ce bon de livraison (${number}) ?`,
      confirmLabel: 'Facturer',
      cancelLabel: 'Annuler',
      success: (number) => `Bon de livraison facturé avec succès ! Facture générée : ${number}`,
    },
  },
  actions: {
    view: FR.viewDocument,
    'view-online': FR.viewOnline,
    'credit-note': 'Créer un Avoir',
    edit: FR.editLabel,
    'download-pdf': FR.downloadPdf,
    send: FR.sendToClient,
    'change-status': FR.changeStatus,
    delete: FR.deleteLabel,
  },
  creditNote: {
    title: 'Créer un Avoir',
    message: (number) => `Êtes-vous sûr de vouloir créer un avoir (${number}) pour cette facture ?`,
    confirm: "Créer L'avoir",
    cancel: 'Annuler',
    created: (number) => `Avoir créé avec succès ! Numéro : ${number}`,
  },
  noEmail: (number) => `Le client de la facture ${number} n'a pas d'adresse e-mail.`,
  mailDraftOpened: (number, email) => `Brouillon d'e-mail ouvert pour la facture ${number} (${email}).`,
  mail: {
    subject: (number) => `Facture ${number}`,
    body: (number) => ['Bonjour,', '', `Veuillez trouver ci-joint notre facture ${number}.`],
    online: (url) => `Consultez-la en ligne : ${url}`,
    closing: 'Cordialement.',
  },
  statusChanged: (status) => `Statut changé: ${status}`,
  statusFailed: 'Failed to update status',
  failed: ACTION_FAILED,
  printLabel: 'Imprimer / PDF',
  closeLabel: FR.closeLabel,
  scanNotFound: (barcode) => `SKU introuvable: ${barcode}`,
  scanAdded: (designation) => `Produit ajouté: ${designation}`,
  representativeLabel: FR.labelCommercial,
  representativePlaceholder: FR.placeholderSelectCommercial,
  noRepresentative: `-- ${FR.none} --`,
  commissionRateLabel: FR.labelCommissionRatePercent,
  expectedCommission: `${FR.labelCommissionExpected}:`,
  instrumentsDisagree: (sum, total) =>
    `Les chèques et effets de cette facture (${sum}) ne correspondent plus à son total (${total}) ; l'enregistrement ne les modifie pas.`,
  anomalyDiscount: (percent, price) => `Attention: Remise élevée de ${percent}% (Prix Base: ${price} MAD)`,
  anomalyHistory: (percent, price) => `Attention: Écart de ${percent}% (Historique Client: ${price} MAD)`,
};

// ---------------------------------------------------------------------------------------------------
// English

const EN_CHAIN = {
  reloadLabel: EN.retry,
  unknownClient: ENGLISH_KEPT.unknownClient,
  backLabel: '← Back to List',
  clientLabel: 'Client *',
  issueDateLabel: 'Issue Date',
  dueDateLabel: 'Due Date',
  subtotalLabel: 'Subtotal HT:',
  vatLabel: (rate: number) => `VAT (${ratePercent(rate, 'en')}%):`,
  totalLabel: 'TOTAL TTC:',
  cancelLabel: 'Cancel',
  deleteTitle: 'Confirm Deletion',
  deleteConfirm: 'Delete',
  deleteCancel: 'Cancel',
  deleted: '',
  deleteFailed: ACTION_FAILED,
};

const EN_ITEMS = {
  linesTitle: 'Line Items (Articles)',
  addLine: 'Add Row',
  heads: {
    product: 'Product / Item Description',
    description: 'Description',
    sku: 'SKU',
    quantity: 'Quantity',
    unitPrice: 'Unit Price',
    total: 'Total',
  },
  productPlaceholder: 'Choose Product...',
  descriptionPlaceholder: 'Custom description...',
  removeLine: 'Remove row',
};

/** The list heads of the kinds that take the dictionary's invoice heads in English. */
const enColumns = (number: string) => ({
  number,
  client: EN.billTo,
  issueDate: EN.issueDate,
  amount: EN.totalTTC,
  status: ENGLISH_KEPT.status,
  actions: ENGLISH_KEPT.actions,
});

const enPermanent = (what: string) =>
  `Are you sure you want to delete ${what}? This action is permanent and cannot be undone.`;

/** The "articles" lines of the English credit-note and pro forma forms. */
const EN_ARTICLE_HEADS = {
  product: 'Product *',
  description: 'Description',
  quantity: 'Qty',
  unitPrice: 'Unit Price (MAD)',
  total: 'Total (MAD)',
};

const EN_TEXTS: DocumentsTexts = {
  kinds: {
    FACTURE: {
      ...INVOICE_FORM_WORDS,
      title: EN.navInvoices,
      subtitle: 'Manage your invoices and payment tracking.',
      addLabel: EN.newInvoice,
      reloadLabel: EN.retry,
      columns: { ...enColumns(EN.invoiceNumber), actions: EN.actions },
      formTitle: (editing) => (editing ? EN.editOfflineInvoice : EN.createOfflineInvoice),
      formSubtitle: EN.fillDetailsOfflineInvoice,
      backLabel: `← ${EN.backToList}`,
      vatLabel: (rate) => `TVA (${ratePercent(rate, 'en')}%):`,
      cancelLabel: EN.cancelLabel,
      submitLabel: (editing) => (editing ? EN.saveChanges : EN.saveOfflineInvoice),
      deleteTitle: EN_CHAIN.deleteTitle,
      deleteMessage: (number) => enPermanent(`invoice "${number}"`),
      deleteConfirm: EN_CHAIN.deleteConfirm,
      deleteCancel: EN_CHAIN.deleteCancel,
      deleted: 'Invoice successfully deleted.',
    },
    AVOIR: {
      ...EN_CHAIN,
      title: EN.navCreditNotes,
      subtitle: 'View and manage your credit notes.',
      addLabel: 'Create Credit Note',
      searchPlaceholder: 'Filter by credit note code or client...',
      columns: enColumns(EN.invoiceNumber),
      empty: 'No credit notes found in local database cache.',
      formTitle: () => 'Create New Offline Credit Note',
      formSubtitle: '',
      backLabel: '',
      numberLabel: 'Credit Note Number',
      clientPlaceholder: 'Select a Client...',
      linesTitle: 'Credit Note Articles',
      addLine: 'Add Article',
      heads: EN_ARTICLE_HEADS,
      productPlaceholder: 'Choose item...',
      removeLine: 'Remove row',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: "e.g. Motif d'avoir: retour de marchandise endommagée...",
      submitLabel: () => 'Save Credit Note',
      deleteMessage: (number) => enPermanent(`credit note "${number}"`),
      deleted: 'Credit note successfully deleted.',
      deleteFailedLog: 'Error deleting credit note',
      deleteFailed: () => 'Error deleting credit note',
    },
    DEVIS: {
      ...EN_CHAIN,
      ...EN_ITEMS,
      title: EN.navQuotes,
      subtitle: 'View and manage your quotes.',
      addLabel: 'Create Quote',
      searchPlaceholder: 'Filter by quote code or client...',
      columns: enColumns('Quote Number'),
      empty: 'No quotes found in local database cache.',
      formTitle: (editing) => (editing ? 'Edit Offline Quote' : 'Create New Offline Quote'),
      formSubtitle: 'Fill in the details below to record the offline quote.',
      numberLabel: 'Quote Number',
      clientPlaceholder: 'Select Client...',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: 'e.g. Validité du devis: 30 jours...',
      submitLabel: (editing) => (editing ? 'Save Changes' : 'Save Offline Quote'),
      deleteMessage: (number) => enPermanent(`quote "${number}"`),
      deleteFailedLog: 'Failed to delete quote:',
    },
    PROFORMA: {
      ...EN_CHAIN,
      title: EN.navProForma,
      subtitle: 'View and manage your pro forma invoices.',
      addLabel: 'Create Pro Forma',
      searchPlaceholder: 'Filter by pro forma code or client...',
      columns: enColumns('Pro Forma Number'),
      empty: 'No pro formas found in local database cache.',
      formTitle: () => 'Create New Offline Pro Forma',
      formSubtitle: 'Fill in the details below to record the pro forma invoice.',
      numberLabel: 'Pro Forma Number',
      clientPlaceholder: 'Select a Client...',
      linesTitle: 'Pro Forma Items',
      addLine: 'Add Article',
      heads: EN_ARTICLE_HEADS,
      productPlaceholder: 'Choose item...',
      removeLine: 'Remove row',
      notesLabel: 'Notes / Conditions',
      notesPlaceholder: 'e.g. Conditions de règlement pro forma...',
      submitLabel: () => 'Save Pro Forma',
      deleteMessage: (number) => enPermanent(`pro forma "${number}"`),
      deleteFailedLog: 'Failed to delete pro forma:',
    },
    BON_LIVRAISON: {
      ...EN_CHAIN,
      ...EN_ITEMS,
      title: EN.navDeliveryNotes,
      subtitle: 'View and manage your delivery notes.',
      addLabel: 'Create Delivery Note',
      searchPlaceholder: 'Filter by BL number, client, or driver...',
      columns: {
        number: 'BL Number',
        client: 'Client',
        issueDate: 'Issue Date',
        driver: 'Driver / Livreur',
        amount: 'Amount',
        status: ENGLISH_KEPT.status,
        actions: ENGLISH_KEPT.actions,
      },
      notAssigned: 'Not Assigned',
      empty: 'No delivery notes found in local database cache.',
      formTitle: (editing) => (editing ? 'Edit Offline Delivery Note' : 'Create New Offline Delivery Note'),
      formSubtitle: 'Fill in the details below to record the delivery note.',
      numberLabel: 'BL Number',
      clientPlaceholder: 'Select Client...',
      driverLabel: 'Driver (Livreur)',
      driverPlaceholder: 'Assign driver...',
      notesLabel: 'Notes / Remarks',
      notesPlaceholder: 'e.g. Marchandise livrée en bon état...',
      submitLabel: (editing) => (editing ? 'Save Changes' : 'Save Delivery Note'),
      deleteMessage: (number) => enPermanent(`delivery note "${number}"`),
      deleteFailedLog: 'Failed to delete BL:',
    },
  },
  conversions: {
    'quote-to-delivery-note': {
      targetWord: 'Delivery Note',
      menuLabel: 'Convert to BL',
      dialogTitle: 'Confirm Conversion',
      message: (number) => `Are you sure you want to convert this quote into a Delivery Note (${number})?`,
      confirmLabel: 'Convert',
      cancelLabel: 'Cancel',
      success: (number) => `Quote successfully converted into Delivery Note ${number}!`,
    },
    'quote-to-invoice': {
      targetWord: 'Invoice',
      menuLabel: 'Convert to Invoice',
      dialogTitle: 'Confirm Conversion',
      message: (number) => `Are you sure you want to convert this quote into a Invoice (${number})?`,
      confirmLabel: 'Convert',
      cancelLabel: 'Cancel',
      success: (number) => `Quote successfully converted into Invoice ${number}!`,
    },
    'pro-forma-to-invoice': {
      menuLabel: 'Convert to Invoice',
      dialogTitle: 'Confirm Conversion',
      message: (number) => `Are you sure you want to convert this Pro Forma into Invoice (${number})?`,
      confirmLabel: 'Convert',
      cancelLabel: 'Cancel',
      success: (number) => `Pro Forma successfully converted into invoice ${number}!`,
    },
    'delivery-note-to-invoice': {
      menuLabel: 'Invoice Document',
      dialogTitle: 'Confirm Invoicing',
      message: (number) => `Are you sure you want to invoice this delivery note (${number})?`,
      confirmLabel: 'Invoice',
      cancelLabel: 'Cancel',
      success: (number) => `Delivery note successfully converted into invoice ${number}!`,
    },
  },
  actions: {
    view: EN.viewDocument,
    'view-online': EN.viewOnline,
    'credit-note': 'Create Credit Note',
    edit: EN.editLabel,
    'download-pdf': EN.downloadPdf,
    send: EN.sendToClient,
    'change-status': EN.changeStatus,
    delete: EN.deleteLabel,
  },
  creditNote: {
    title: 'Create Credit Note',
    message: (number) => `Are you sure you want to create a credit note (${number}) for this invoice?`,
    confirm: 'Create Credit Note',
    cancel: 'Cancel',
    created: (number) => `Credit note successfully created ! Number: ${number}`,
  },
  noEmail: (number) => `The client of invoice ${number} has no e-mail address.`,
  mailDraftOpened: (number, email) => `Mail draft opened for invoice ${number} (${email}).`,
  mail: {
    subject: (number) => `Invoice ${number}`,
    body: (number) => ['Hello,', '', `Please find our invoice ${number}.`],
    online: (url) => `View it online: ${url}`,
    closing: 'Best regards.',
  },
  statusChanged: (status) => `Status updated: ${status}`,
  statusFailed: 'Failed to update status',
  failed: ACTION_FAILED,
  printLabel: 'Print / PDF',
  closeLabel: EN.closeLabel,
  scanNotFound: (barcode) => `SKU not found: ${barcode}`,
  scanAdded: (designation) => `Added product: ${designation}`,
  representativeLabel: EN.labelCommercial,
  representativePlaceholder: EN.placeholderSelectCommercial,
  noRepresentative: `-- ${EN.none} --`,
  commissionRateLabel: EN.labelCommissionRatePercent,
  expectedCommission: `${EN.labelCommissionExpected}:`,
  instrumentsDisagree: (sum, total) =>
    `This invoice's cheques and bills (${sum}) no longer add up to its total (${total}); saving leaves them unchanged.`,
  anomalyDiscount: (percent, price) => `Warning: High discount of ${percent}% (Base Price: ${price} MAD)`,
  anomalyHistory: (percent, price) => `Warning: Deviation of ${percent}% (Client History: ${price} MAD)`,
};

export const DOCUMENT_TEXTS: Readonly<Record<Language, DocumentsTexts>> = { fr: FR_TEXTS, en: EN_TEXTS };
