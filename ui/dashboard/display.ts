// How the dashboard writes its values: the sync time, a recent document's line, a due date and a row's
// compliance. Pure, so both languages can be checked without a window.

import { formatAmount } from '../common/money';
import type { Lang } from '../i18n/language';
import { dueDateInstant } from '../payments/model';
import { initialOf } from '../widgets/initial';
import type { CalendarPayment, ComplianceItem } from './maturity';
import type { RecentDocument } from './queries';
import type { DashboardTexts } from './texts';

const LOCALES: Record<Lang, string> = { fr: 'fr-FR', en: 'en-US' };

/**
 * The moment of a stored time stamp: the ISO form as it reads, the database's "YYYY-MM-DD HH:MM:SS" as
 * UTC (which the web view would otherwise refuse or take as local time). Null when unreadable.
 */
export function storedInstant(text: string): Date | null {
  const sqliteForm = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2}(\.\d+)?)?$/.test(text);
  const instant = new Date(sqliteForm ? `${text.replace(' ', 'T')}Z` : text);
  return Number.isNaN(instant.getTime()) ? null : instant;
}

/** The local time of day of a synchronisation, or the text as stored when it cannot be read. */
export function syncTimeText(lastSyncedAt: string, lang: Lang): string {
  const instant = storedInstant(lastSyncedAt);
  return instant === null ? lastSyncedAt : instant.toLocaleTimeString(LOCALES[lang]);
}

export interface RecentLine {
  initial: string;
  title: string;
  client: string;
  amount: string;
  paid: boolean;
}

/** One recent document as its row reads: initial, kind and number, client, signed MAD amount, status. */
export function recentLine(document: RecentDocument, texts: DashboardTexts): RecentLine {
  return {
    initial: initialOf(document.clientName, 'U'),
    title: `${document.documentType || texts.defaultDocumentType} ${document.invoiceNumber}`,
    client: document.clientName || texts.unknownClient,
    amount: formatAmount(document.total),
    paid: document.status === 'PAID',
  };
}

const DUE_DATE_FORMAT = new Intl.DateTimeFormat('fr-MA', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  timeZone: 'UTC',
});

/** A due date in the Moroccan short form ("24 déc. 2026"), whatever the language; the stored text when odd. */
export function dueDateText(dueDate: string, texts: DashboardTexts): string {
  const instant = dueDateInstant(dueDate);
  if (instant === null) return dueDate.trim() === '' ? texts.noDueDate : dueDate;
  return DUE_DATE_FORMAT.format(instant);
}

/** The compliance mark's tooltip: compliant, or incomplete with what is missing. */
export function complianceText(missing: readonly ComplianceItem[], texts: DashboardTexts): string {
  if (missing.length === 0) return texts.compliant;
  return `${texts.incomplete}: ${missing.map((item) => texts.complianceItems[item]).join(', ')}`;
}

/** Who signed the instrument: the drawer, else the client, else "Missing". */
export function drawerText(
  payment: Pick<CalendarPayment, 'drawerName' | 'clientName'>,
  texts: DashboardTexts,
): string {
  return payment.drawerName.trim() || payment.clientName.trim() || texts.missing;
}
