// The portfolio screen's words in both interface languages, beside those it takes from the dictionary
// (the titles of the totals and tabs, the names of the places).

import type { Language } from '../data/settings';

export interface PortfolioTexts {
  title: string;
  subtitle: string;
  safeguardTitle: string;
  safeguardText: string;
  searchPlaceholder: string;
  statusFilterLabel: string;
  loading: string;
  empty: string;
  columns: {
    number: string;
    bank: string;
    drawer: string;
    invoice: string;
    dueDate: string;
    status: string;
    amount: string;
    actions: string;
  };
  noNumber: string;
  overdue: string;
  viewInvoice: string;
  editDetails: string;
  transitionFailed: string;
  closingNotice: string;
  closingTag: string;
  details: {
    title: (number: string) => string;
    intro: string;
    number: string;
    bank: string;
    drawer: string;
    dueDate: string;
    clearDueDate: string;
    cancel: string;
    save: string;
    saved: string;
    failed: string;
    notADate: string;
    tooLong: (limit: number) => string;
  };
}

export const PORTFOLIO_TEXTS: Record<Language, PortfolioTexts> = {
  fr: {
    title: 'Gestion du Portefeuille',
    subtitle:
      'Suivez les échéances, remises et encaissements de vos chèques et effets de commerce marocains.',
    safeguardTitle: 'Garde-fou Loi 71.24',
    safeguardText: 'Suivi fiscal des échéances et alertes de rejets automatiques.',
    searchPlaceholder: 'Rechercher n°, banque, client...',
    statusFilterLabel: 'Statut',
    loading: 'Chargement des paiements locaux...',
    empty: 'Aucun document trouvé dans cette section.',
    columns: {
      number: 'N° Document',
      bank: 'Banque',
      drawer: 'Client / Tireur',
      invoice: 'Facture Associée',
      dueDate: 'Échéance / Conformité',
      status: 'Statut',
      amount: 'Montant',
      actions: 'Actions',
    },
    noNumber: 'Effet N/A',
    overdue: 'Retard Loi 71.24',
    viewInvoice: 'Voir la facture',
    editDetails: 'Saisir les détails…',
    transitionFailed: 'Échec de la mise à jour du statut.',
    closingNotice:
      "Les règlements par effets de commerce (traites) et chèques sont enregistrés et suivis conformément à la Loi 71.24 relative aux délais de paiement et à l'Article 193 du Code Général des Impôts (CGI).",
    closingTag: 'Article 193 CGI & Délais de Paiement Maroc',
    details: {
      title: (number) => `Détails de l'instrument ${number}`,
      intro: "Saisissez ce qui figure sur le chèque ou l'effet reçu.",
      number: "N° du chèque / de l'effet",
      bank: 'Banque',
      drawer: 'Tireur',
      dueDate: 'Échéance',
      clearDueDate: "Effacer l'échéance",
      cancel: 'Annuler',
      save: 'Enregistrer',
      saved: 'Détails enregistrés.',
      failed: "Échec de l'enregistrement des détails.",
      notADate: "L'échéance doit être une date réelle (AAAA-MM-JJ).",
      tooLong: (limit) => `${limit} caractères au plus.`,
    },
  },
  en: {
    title: 'Portfolio Management',
    subtitle: 'Track maturities, deposits, and clearances of your Moroccan checks and commercial drafts.',
    safeguardTitle: 'Law 71.24 Safeguard',
    safeguardText: 'Tax tracking of maturities and automated rejection alerts.',
    searchPlaceholder: 'Search no, bank, client...',
    statusFilterLabel: 'Status',
    loading: 'Loading local payments...',
    empty: 'No documents found in this section.',
    columns: {
      number: 'Doc Number',
      bank: 'Bank',
      drawer: 'Client / Drawer',
      invoice: 'Associated Invoice',
      dueDate: 'Due Date / Compliance',
      status: 'Status',
      amount: 'Amount',
      actions: 'Actions',
    },
    noNumber: 'Draft N/A',
    overdue: 'Law 71.24 Overdue',
    viewInvoice: 'View invoice',
    editDetails: 'Enter details…',
    transitionFailed: 'Failed to update payment status.',
    closingNotice:
      'Payments by commercial bills (drafts) and checks are logged and tracked in compliance with Law 71.24 on payment deadlines and Article 193 of General Tax Code (CGI).',
    closingTag: 'Article 193 CGI & Payment Deadlines',
    details: {
      title: (number) => `Instrument details ${number}`,
      intro: 'Enter what the cheque or bill you received says.',
      number: 'Cheque / bill number',
      bank: 'Bank',
      drawer: 'Drawer',
      dueDate: 'Due date',
      clearDueDate: 'Clear the due date',
      cancel: 'Cancel',
      save: 'Save',
      saved: 'Details saved.',
      failed: 'Failed to save the details.',
      notADate: 'The due date must be a real date (YYYY-MM-DD).',
      tooLong: (limit) => `${limit} characters at most.`,
    },
  },
};
