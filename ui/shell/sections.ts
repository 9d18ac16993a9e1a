// The sections of the main layout, in navigation order. The id is internal (it also names the section in
// the palette's commands); the label is a dictionary key.

import {
  BarChart3,
  Briefcase,
  FileCheck,
  FileMinus,
  FileSpreadsheet,
  FileText,
  LayoutDashboard,
  Package,
  Settings,
  Truck,
  Users,
  Wallet,
  ClipboardList,
} from 'lucide-preact';

import type { DictionaryKey } from '../i18n/language';

export type SectionId =
  | 'Dashboard'
  | 'Products'
  | 'Invoices'
  | 'Portefeuille'
  | 'Quotes'
  | 'Pro Forma'
  | 'Delivery Notes'
  | 'Credit Notes'
  | 'Clients'
  | 'Commerciaux'
  | 'Drivers'
  | 'Reports'
  | 'Settings';

export interface Section {
  id: SectionId;
  labelKey: DictionaryKey;
  icon: typeof LayoutDashboard;
}

export const SECTIONS: readonly Section[] = [
  { id: 'Dashboard', labelKey: 'navDashboard', icon: LayoutDashboard },
  { id: 'Products', labelKey: 'navProducts', icon: Package },
  { id: 'Invoices', labelKey: 'navInvoices', icon: FileText },
  { id: 'Portefeuille', labelKey: 'navPortfolio', icon: Wallet },
  { id: 'Quotes', labelKey: 'navQuotes', icon: ClipboardList },
  { id: 'Pro Forma', labelKey: 'navProForma', icon: FileSpreadsheet },
  { id: 'Delivery Notes', labelKey: 'navDeliveryNotes', icon: FileCheck },
  { id: 'Credit Notes', labelKey: 'navCreditNotes', icon: FileMinus },
  { id: 'Clients', labelKey: 'navClients', icon: Users },
  { id: 'Commerciaux', labelKey: 'navCommerciaux', icon: Briefcase },
  { id: 'Drivers', labelKey: 'navDrivers', icon: Truck },
  { id: 'Reports', labelKey: 'navReports', icon: BarChart3 },
  { id: 'Settings', labelKey: 'navSettings', icon: Settings },
];

export function sectionById(id: SectionId): Section {
  return SECTIONS.find((section) => section.id === id) ?? (SECTIONS[0] as Section);
}

/** The content heading: the dashboard has its own title and subtitle, every other section its label and
 *  a fixed English subtitle (in both languages). */
export function sectionHeading(
  id: SectionId,
  t: Record<DictionaryKey, string>,
): { title: string; subtitle: string } {
  if (id === 'Dashboard') return { title: t.dashboardTitle, subtitle: t.dashboardSubtitle };
  return {
    title: t[sectionById(id).labelKey],
    subtitle: `Offline SQLite database cache section for ${id.toLowerCase()}.`,
  };
}
