// The reports screen's words in both interface languages.

import type { Language } from '../data/settings';
import type { ExportFailureCause } from './exportFile';
import type { PeriodChoice } from './period';

export interface ReportsTexts {
  title: string;
  subtitle: string;
  periods: Record<PeriodChoice, string>;
  from: string;
  to: string;
  exportCsv: string;
  exportXlsx: string;
  exported: (name: string) => string;
  exportFailed: string;
  /** While the host writes the chosen file. */
  writing: string;
  /** A write the host reports as failed: why, in words, then the system's own text. */
  writeFailed: (cause: ExportFailureCause, message: string) => string;
  loadFailed: string;
  loading: string;
  empty: string;
  journalTitle: string;
  summaryTitle: string;
  columns: {
    date: string;
    number: string;
    type: string;
    client: string;
    ice: string;
    base: string;
    vat: string;
    total: string;
    status: string;
    rate: string;
  };
  baseAt: (rate: string) => string;
  vatAt: (rate: string) => string;
  invoices: string;
  creditNotes: string;
  net: string;
  typeNames: { FACTURE: string; AVOIR: string };
  documentCount: (count: number) => string;
  /** The exported file's name, without its extension. */
  fileName: (from: string, to: string) => string;
}

export const REPORTS_TEXTS: Record<Language, ReportsTexts> = {
  fr: {
    title: 'Journal des ventes et TVA',
    subtitle: "Factures et avoirs de l'espace de travail émis sur la période, avec la TVA par taux.",
    periods: {
      thisMonth: 'Ce mois',
      lastMonth: 'Mois dernier',
      thisQuarter: 'Ce trimestre',
      lastQuarter: 'Trimestre dernier',
      thisYear: 'Cette année',
      range: 'Période choisie',
    },
    from: 'Du',
    to: 'Au',
    exportCsv: 'Exporter en CSV',
    exportXlsx: 'Exporter en Excel',
    exported: (name) => `Export enregistré : ${name}`,
    exportFailed: "L'export a échoué",
    writing: 'Enregistrement du fichier…',
    writeFailed: (cause, message) =>
      `${
        {
          'disk-full': "L'export n'a pas été enregistré : le disque est plein",
          'no-permission':
            "L'export n'a pas été enregistré : vous n'avez pas le droit d'écrire dans ce dossier",
          'read-only': "L'export n'a pas été enregistré : ce disque est en lecture seule",
          other: "L'export n'a pas été enregistré",
        }[cause]
      }.${message === '' ? '' : ` (${message})`}`,
    loadFailed: 'Impossible de lire le journal des ventes',
    loading: 'Chargement…',
    empty: 'Aucune facture ni aucun avoir sur cette période.',
    journalTitle: 'Journal des ventes',
    summaryTitle: 'Récapitulatif de TVA',
    columns: {
      date: 'Date',
      number: 'Numéro',
      type: 'Type',
      client: 'Client',
      ice: 'ICE client',
      base: 'Total HT',
      vat: 'TVA',
      total: 'Total TTC',
      status: 'Statut',
      rate: 'Taux',
    },
    baseAt: (rate) => `HT ${rate}`,
    vatAt: (rate) => `TVA ${rate}`,
    invoices: 'Factures',
    creditNotes: 'Avoirs',
    net: 'Total net',
    typeNames: { FACTURE: 'Facture', AVOIR: 'Avoir' },
    documentCount: (count) => `${count} document${count > 1 ? 's' : ''}`,
    fileName: (from, to) => `journal-des-ventes_${from}_${to}`,
  },
  en: {
    title: 'Sales journal and VAT',
    subtitle: "The workspace's invoices and credit notes issued in the period, with VAT by rate.",
    periods: {
      thisMonth: 'This month',
      lastMonth: 'Last month',
      thisQuarter: 'This quarter',
      lastQuarter: 'Last quarter',
      thisYear: 'This year',
      range: 'Chosen range',
    },
    from: 'From',
    to: 'To',
    exportCsv: 'Export to CSV',
    exportXlsx: 'Export to Excel',
    exported: (name) => `Export saved: ${name}`,
    exportFailed: 'The export failed',
    writing: 'Saving the file…',
    writeFailed: (cause, message) =>
      `${
        {
          'disk-full': 'The export was not saved: the disk is full',
          'no-permission': 'The export was not saved: you may not write in this folder',
          'read-only': 'The export was not saved: this disk is read-only',
          other: 'The export was not saved',
        }[cause]
      }.${message === '' ? '' : ` (${message})`}`,
    loadFailed: 'Could not read the sales journal',
    loading: 'Loading…',
    empty: 'No invoice or credit note in this period.',
    journalTitle: 'Sales journal',
    summaryTitle: 'VAT summary',
    columns: {
      date: 'Date',
      number: 'Number',
      type: 'Type',
      client: 'Client',
      ice: 'Client ICE',
      base: 'Total excl. VAT',
      vat: 'VAT',
      total: 'Total incl. VAT',
      status: 'Status',
      rate: 'Rate',
    },
    baseAt: (rate) => `Excl. VAT ${rate}`,
    vatAt: (rate) => `VAT ${rate}`,
    invoices: 'Invoices',
    creditNotes: 'Credit notes',
    net: 'Net total',
    typeNames: { FACTURE: 'Invoice', AVOIR: 'Credit note' },
    documentCount: (count) => `${count} document${count === 1 ? '' : 's'}`,
    fileName: (from, to) => `sales-journal_${from}_${to}`,
  },
};
