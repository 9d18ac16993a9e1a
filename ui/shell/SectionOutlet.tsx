// Shows the active section with the inputs the shell hands it. Sections register here as they are
// built; until then a section shows only its heading.

import type { JSX } from 'preact';

import { type DashboardInputs, DashboardSection } from '../dashboard/DashboardSection';
import {
  CreditNotesSection,
  DeliveryNotesSection,
  InvoicesSection,
  ProFormaSection,
  QuotesSection,
} from '../documents/DocumentsSection';
import { ClientsSection } from '../masterdata/clients/ClientsSection';
import { CommerciauxSection } from '../masterdata/commerciaux/CommerciauxSection';
import { DriversSection } from '../masterdata/drivers/DriversSection';
import { ProductsSection } from '../masterdata/products/ProductsSection';
import { PortfolioSection } from '../payments/PortfolioSection';
import { ReportsSection } from '../reports/ReportsSection';
import type { IntentInputs } from './intents';
import type { SectionId } from './sections';
import { SettingsSection } from './settings/SettingsSection';

/** What the shell passes to the sections (each section reads the members that concern it). */
export interface SectionInputs extends IntentInputs {
  workspaceId: string;
  /** Dashboard: its data, the synchronisation state and the calendar's moves. */
  dashboard: DashboardInputs;
  /** Portfolio: show an invoice by its number. */
  onViewInvoice: (invoiceNumber: string) => void;
  /** Settings: reload the workspace context after a save. */
  onSave: () => void;
}

type SectionView = (inputs: SectionInputs) => JSX.Element;

const SECTION_VIEWS: Partial<Record<SectionId, SectionView>> = {
  Dashboard: DashboardSection,
  Invoices: InvoicesSection,
  'Credit Notes': CreditNotesSection,
  Quotes: QuotesSection,
  'Pro Forma': ProFormaSection,
  'Delivery Notes': DeliveryNotesSection,
  Portefeuille: PortfolioSection,
  Clients: ClientsSection,
  Commerciaux: CommerciauxSection,
  Products: ProductsSection,
  Drivers: DriversSection,
  Reports: ReportsSection,
  Settings: SettingsSection,
};

/**
 * Whether the section draws its own title and subtitle; the shell then draws none, so each section shows
 * one title. The dashboard, and a section not built yet, take the shell's.
 */
export function hasOwnHeading(section: SectionId): boolean {
  return section !== 'Dashboard' && SECTION_VIEWS[section] !== undefined;
}

export function SectionOutlet(props: { section: SectionId; inputs: SectionInputs }): JSX.Element | null {
  const View = SECTION_VIEWS[props.section];
  return View ? <View {...props.inputs} /> : null;
}
