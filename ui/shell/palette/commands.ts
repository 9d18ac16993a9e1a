// The palette's fixed commands, as data: one registry that the palette lists and filters, and one place
// that turns an action into a call on the shell. Search results carry the same kind of action, so running
// a command and opening a found record go through the same road.

import type { Language } from '../../data/settings';
import type { DocumentTypeCode } from '../../documents/kinds';
import type { SectionId } from '../sections';

/** The sections the palette can open: any of the shell's navigation. */
export type PaletteSection = SectionId;

/** Document types the palette can start a creation form for. */
export type NewDocumentType = Extract<DocumentTypeCode, 'FACTURE' | 'BON_LIVRAISON' | 'DEVIS'>;

export type PaletteAction =
  | { kind: 'navigate'; section: PaletteSection; value?: string }
  | { kind: 'newDoc'; type: NewDocumentType }
  | { kind: 'sync' }
  | { kind: 'printLast' }
  /** The dashboard's list of synchronisation conflicts, focused on one of them (null: the first). */
  | { kind: 'showConflicts'; conflictId: number | null };

export interface FixedCommand {
  id: string;
  title: Record<Language, string>;
  /** The slash form shown under the title; typing part of it finds the command in either language. */
  subtitle: string;
  action: PaletteAction;
}

/** In the order the palette lists them. */
export const FIXED_COMMANDS: readonly FixedCommand[] = [
  {
    id: 'cmd-sync',
    title: { fr: 'Forcer la synchronisation', en: 'Force Database Sync' },
    subtitle: '/sync',
    action: { kind: 'sync' },
  },
  {
    id: 'cmd-new-inv',
    title: { fr: 'Créer une nouvelle facture', en: 'Create New Invoice' },
    subtitle: '/new invoice',
    action: { kind: 'newDoc', type: 'FACTURE' },
  },
  {
    id: 'cmd-new-bl',
    title: { fr: 'Créer un nouveau bon de livraison', en: 'Create New Delivery Note' },
    subtitle: '/new bl',
    action: { kind: 'newDoc', type: 'BON_LIVRAISON' },
  },
  {
    id: 'cmd-new-devis',
    title: { fr: 'Créer un nouveau devis', en: 'Create New Quote' },
    subtitle: '/new devis',
    action: { kind: 'newDoc', type: 'DEVIS' },
  },
  {
    id: 'cmd-print-last',
    title: { fr: 'Imprimer le dernier document (Thermique)', en: 'Print Last Document (Thermal)' },
    subtitle: '/print last',
    action: { kind: 'printLast' },
  },
  {
    id: 'nav-dash',
    title: { fr: 'Aller au Tableau de bord', en: 'Go to Dashboard' },
    subtitle: '/goto dashboard',
    action: { kind: 'navigate', section: 'Dashboard' },
  },
  {
    id: 'nav-inv',
    title: { fr: 'Aller aux Factures', en: 'Go to Invoices' },
    subtitle: '/goto invoices',
    action: { kind: 'navigate', section: 'Invoices' },
  },
  {
    id: 'nav-bl',
    title: { fr: 'Aller aux Bons de livraison', en: 'Go to Delivery Notes' },
    subtitle: '/goto bl',
    action: { kind: 'navigate', section: 'Delivery Notes' },
  },
  {
    id: 'nav-devis',
    title: { fr: 'Aller aux Devis', en: 'Go to Quotes' },
    subtitle: '/goto devis',
    action: { kind: 'navigate', section: 'Quotes' },
  },
  {
    id: 'nav-prod',
    title: { fr: 'Aller aux Produits', en: 'Go to Products' },
    subtitle: '/goto products',
    action: { kind: 'navigate', section: 'Products' },
  },
  {
    id: 'nav-cli',
    title: { fr: 'Aller aux Clients', en: 'Go to Clients' },
    subtitle: '/goto clients',
    action: { kind: 'navigate', section: 'Clients' },
  },
  {
    id: 'nav-reports',
    title: { fr: 'Ouvrir le journal des ventes et la TVA', en: 'Open the Sales Journal and VAT' },
    subtitle: '/goto reports',
    action: { kind: 'navigate', section: 'Reports' },
  },
];

/** What the shell lends the palette to carry out actions. */
export interface PaletteHandlers {
  onNavigate: (section: PaletteSection, value?: string) => void;
  onTriggerSync: () => void;
  onTriggerNewDoc: (type: NewDocumentType) => void;
  onPrintLast: () => void;
  onShowConflicts: (conflictId: number | null) => void;
}

export function performAction(action: PaletteAction, handlers: PaletteHandlers): void {
  switch (action.kind) {
    case 'navigate':
      if (action.value === undefined) handlers.onNavigate(action.section);
      else handlers.onNavigate(action.section, action.value);
      return;
    case 'newDoc':
      handlers.onTriggerNewDoc(action.type);
      return;
    case 'sync':
      handlers.onTriggerSync();
      return;
    case 'printLast':
      handlers.onPrintLast();
      return;
    case 'showConflicts':
      handlers.onShowConflicts(action.conflictId);
      return;
  }
}
