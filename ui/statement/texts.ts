// The statement of account's words in both interface languages: the preview around it and the sheet.

import type { Language } from '../data/settings';
import type { AgeBucket } from './statement';

export interface StatementTexts {
  /** The menu entry and the panel button that open it, and the preview's title. */
  open: string;
  previewTitle: (client: string) => string;
  print: string;
  from: string;
  to: string;
  loading: string;
  loadFailed: string;
  sheetTitle: string;
  periodLine: (from: string, to: string) => string;
  issuer: string;
  yourCompany: string;
  client: string;
  unknownClient: string;
  phone: string;
  statementDate: string;
  opening: string;
  debits: string;
  credits: string;
  closing: string;
  owedByClient: string;
  owedToClient: string;
  columns: {
    date: string;
    reference: string;
    label: string;
    dueDate: string;
    debit: string;
    credit: string;
    balance: string;
  };
  openingRow: (day: string) => string;
  closingRow: (day: string) => string;
  invoice: string;
  creditNote: string;
  /** Followed by the invoice's number. */
  creditNoteOn: string;
  payment: (method: string) => string;
  /** Between a payment's words and the number of the invoice it paid. */
  paymentFor: string;
  settlement: string;
  noMovement: string;
  ageingTitle: string;
  ageing: Record<AgeBucket, string>;
  total: string;
  closingNote: string;
}

const FR_METHODS: Record<string, string> = {
  CHECK: 'Chèque encaissé',
  TRAITE: 'Effet encaissé',
  CASH: 'Règlement en espèces',
  TRANSFER: 'Virement reçu',
};
const EN_METHODS: Record<string, string> = {
  CHECK: 'Cheque collected',
  TRAITE: 'Bill collected',
  CASH: 'Cash payment',
  TRANSFER: 'Transfer received',
};

export const STATEMENT_TEXTS: Record<Language, StatementTexts> = {
  fr: {
    open: 'Relevé de compte',
    previewTitle: (client) => `Relevé de compte — ${client}`,
    print: 'Imprimer / PDF',
    from: 'Du',
    to: 'Au',
    loading: 'Chargement du relevé…',
    loadFailed: 'Impossible de lire le relevé de compte',
    sheetTitle: 'Relevé de compte',
    periodLine: (from, to) => `Période du ${from} au ${to}`,
    issuer: 'Émetteur',
    yourCompany: 'Votre Entreprise',
    client: 'Client',
    unknownClient: 'Client Inconnu',
    phone: 'Tél',
    statementDate: 'Date du relevé',
    opening: "Solde d'ouverture",
    debits: 'Débit de la période',
    credits: 'Crédit de la période',
    closing: 'Solde de clôture',
    owedByClient: 'en votre défaveur',
    owedToClient: 'en votre faveur',
    columns: {
      date: 'Date',
      reference: 'Pièce',
      label: 'Libellé',
      dueDate: 'Échéance',
      debit: 'Débit (MAD)',
      credit: 'Crédit (MAD)',
      balance: 'Solde (MAD)',
    },
    openingRow: (day) => `Solde d'ouverture au ${day}`,
    closingRow: (day) => `Solde de clôture au ${day}`,
    invoice: 'Facture',
    creditNote: 'Avoir',
    creditNoteOn: 'Avoir sur',
    payment: (method) => FR_METHODS[method] ?? 'Règlement reçu',
    paymentFor: '—',
    settlement: 'Règlement de la facture',
    noMovement: 'Aucun mouvement sur la période.',
    ageingTitle: 'Balance âgée au',
    ageing: {
      notDue: 'Non échu',
      days1to30: '1 à 30 jours',
      days31to60: '31 à 60 jours',
      days61to90: '61 à 90 jours',
      over90: 'Plus de 90 jours',
    },
    total: 'Total',
    closingNote:
      'Sauf erreur ou omission. Merci de nous signaler toute différence dans les 15 jours suivant la réception de ce relevé.',
  },
  en: {
    open: 'Statement of account',
    previewTitle: (client) => `Statement of account — ${client}`,
    print: 'Print / PDF',
    from: 'From',
    to: 'To',
    loading: 'Loading the statement…',
    loadFailed: 'Could not read the statement of account',
    sheetTitle: 'Statement of account',
    periodLine: (from, to) => `Period from ${from} to ${to}`,
    issuer: 'Issuer',
    yourCompany: 'Your Company',
    client: 'Client',
    unknownClient: 'Unknown Client',
    phone: 'Phone',
    statementDate: 'Statement date',
    opening: 'Opening balance',
    debits: 'Debits in period',
    credits: 'Credits in period',
    closing: 'Closing balance',
    owedByClient: 'due by you',
    owedToClient: 'in your favour',
    columns: {
      date: 'Date',
      reference: 'Reference',
      label: 'Description',
      dueDate: 'Due date',
      debit: 'Debit (MAD)',
      credit: 'Credit (MAD)',
      balance: 'Balance (MAD)',
    },
    openingRow: (day) => `Opening balance at ${day}`,
    closingRow: (day) => `Closing balance at ${day}`,
    invoice: 'Invoice',
    creditNote: 'Credit note',
    creditNoteOn: 'Credit note on',
    payment: (method) => EN_METHODS[method] ?? 'Payment received',
    paymentFor: '—',
    settlement: 'Invoice settled',
    noMovement: 'No movement in this period.',
    ageingTitle: 'Aged balance at',
    ageing: {
      notDue: 'Not due',
      days1to30: '1–30 days',
      days31to60: '31–60 days',
      days61to90: '61–90 days',
      over90: 'Over 90 days',
    },
    total: 'Total',
    closingNote:
      'Errors and omissions excepted. Please let us know of any difference within 15 days of receiving this statement.',
  },
};
