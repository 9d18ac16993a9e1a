// The dashboard's own words in both interface languages; its dictionary entries (counter titles, the sync
// panel, the recent list's heading) come from the language provider.

import type { Language } from '../data/settings';
import type { Bucket, ComplianceItem } from './maturity';

export interface DashboardTexts {
  productsCaption: string;
  paymentsCaption: string;
  noData: string;
  unknownClient: string;
  defaultDocumentType: string;

  stockAlertsTitle: string;
  outOfStock: string;
  inStock: string;
  depletesIn: (days: string) => string;

  calendarTitle: string;
  calendarSubtitle: string;
  priorityTitle: string;
  prioritySubtitle: string;
  priorityPending: string;
  bucketLabels: Record<Bucket, string>;
  bucketCaptions: Record<Bucket, string>;
  priorityTag: string;
  allDocuments: string;
  activeFilter: string;
  reset: string;
  searchPlaceholder: string;
  noRows: string;
  columnDocument: string;
  columnDrawer: string;
  columnDue: string;
  columnAmount: string;
  missing: string;
  noBank: string;
  noDueDate: string;
  compliant: string;
  incomplete: string;
  complianceItems: Record<ComplianceItem, string>;
  viewInvoice: string;
  rowActions: string;
}

export const DASHBOARD_TEXTS: Record<Language, DashboardTexts> = {
  fr: {
    productsCaption: 'Produits en catalogue',
    paymentsCaption: 'Règlements hors ligne',
    noData: 'No data',
    unknownClient: 'Unknown Client',
    defaultDocumentType: 'Facture',

    stockAlertsTitle: 'Alertes de Stock Intelligentes',
    outOfStock: 'RUPTURE',
    inStock: ' en stock',
    depletesIn: (days) => `Épuisement dans ~${days} j`,

    calendarTitle: 'Calendrier de Maturité & Compensation',
    calendarSubtitle: 'Article 193 CGI Maroc : Suivi de validité des chèques et effets en portefeuille.',
    priorityTitle: "Priorité d'Encaissement",
    prioritySubtitle: 'Dépôts urgents sous 7 jours',
    priorityPending: 'document(s) en attente',
    bucketLabels: {
      overdue: 'En Retard / Impayé',
      under7: 'Moins de 7 Jours',
      days8to30: 'Sous 8 à 30 Jours',
      over30: 'Plus de 30 Jours',
    },
    bucketCaptions: {
      overdue: 'document(s) à régler',
      under7: 'à déposer de suite',
      days8to30: 'document(s) en attente',
      over30: 'à échéance lointaine',
    },
    priorityTag: 'Prioritaire',
    allDocuments: 'Tous les documents',
    activeFilter: 'Filtre actif : ',
    reset: 'Réinitialiser',
    searchPlaceholder: 'Chercher chèque, banque, tireur...',
    noRows: 'Aucun chèque ou effet ne correspond à la sélection active.',
    columnDocument: 'Numéro & Compliance',
    columnDrawer: 'Tireur & Banque',
    columnDue: 'Échéance & Statut',
    columnAmount: 'Montant',
    missing: 'Absent',
    noBank: 'Banque absente',
    noDueDate: 'Non définie',
    compliant: 'Conforme Article 193',
    incomplete: 'Incomplet',
    complianceItems: { number: 'Numéro', bank: 'Banque', drawer: 'Tireur' },
    viewInvoice: 'Voir la facture',
    rowActions: 'Actions',
  },
  en: {
    productsCaption: 'Produits en catalogue',
    paymentsCaption: 'Règlements hors ligne',
    noData: 'No data',
    unknownClient: 'Unknown Client',
    defaultDocumentType: 'Facture',

    stockAlertsTitle: 'Smart Inventory Alerts',
    outOfStock: 'OUT OF STOCK',
    inStock: ' en stock',
    depletesIn: (days) => `Depletes in ~${days} days`,

    calendarTitle: 'Maturity Calendar & Clearance',
    calendarSubtitle: 'Article 193 CGI Morocco: Compliance check for checks and drafts in portfolio.',
    priorityTitle: 'Collection Priority',
    prioritySubtitle: 'Urgent deposits under 7 days',
    priorityPending: 'pending document(s)',
    bucketLabels: {
      overdue: 'Overdue / Unpaid',
      under7: 'Under 7 Days',
      days8to30: '8 to 30 Days',
      over30: 'Over 30 Days',
    },
    bucketCaptions: {
      overdue: 'doc(s) to settle',
      under7: 'to deposit now',
      days8to30: 'document(s) pending',
      over30: 'far maturity',
    },
    priorityTag: 'Priority',
    allDocuments: 'All documents',
    activeFilter: 'Filtre actif : ',
    reset: 'Reset',
    searchPlaceholder: 'Search check, bank, drawer...',
    noRows: 'No checks or drafts match the active filters.',
    columnDocument: 'Document & Compliance',
    columnDrawer: 'Drawer & Bank',
    columnDue: 'Due Date & Status',
    columnAmount: 'Amount',
    missing: 'Missing',
    noBank: 'No Bank',
    noDueDate: 'N/A',
    compliant: 'Compliant',
    incomplete: 'Incomplete',
    complianceItems: { number: 'Number', bank: 'Bank', drawer: 'Drawer' },
    viewInvoice: 'View Invoice',
    rowActions: 'Actions',
  },
};
