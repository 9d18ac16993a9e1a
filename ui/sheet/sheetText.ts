// The texts of the printed sheet that are worked out rather than written: amounts, unit words, the VAT
// rows, and the issuer's identifier and contact lines of the footer.

import { fromCentimes, lineAmount, multiply, toCentimes } from '../common/money';
import type { WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';

/** An amount as the sheet prints it: two decimals, a decimal point, no grouping. */
export function sheetAmount(amount: number): string {
  return fromCentimes(toCentimes(amount)).toFixed(2);
}

/** The unit word of a line: "pièce" (or "unit" in English) for the default unit, the stored one otherwise. */
export function unitWord(unit: string, lang: Language): string {
  if (unit === '' || unit === 'pièce') return lang === 'en' ? 'unit' : 'pièce';
  return unit;
}

/** A rate as a percentage to print: 0.2 → "20", 0.055 → "5.5". */
export function ratePercent(rate: number): string {
  return String(Number((rate * 100).toFixed(2)));
}

export interface VatRow {
  rate: number;
  amount: number;
}

/**
 * One VAT row per rate of the lines, in increasing rate. A document of one rate prints its stored VAT
 * under that rate; with several rates each row is its lines' VAT, worked per line as the totals are.
 * A document without lines prints its stored VAT at 20 %.
 */
export function vatRows(
  lines: readonly { quantity: number; unitPrice: number; vatRate: number | null }[],
  storedTax: number,
): VatRow[] {
  const byRate = new Map<number, number>();
  for (const line of lines) {
    const rate = line.vatRate ?? 0.2;
    byRate.set(rate, (byRate.get(rate) ?? 0) + multiply(lineAmount(line), rate));
  }
  if (byRate.size <= 1) return [{ rate: [...byRate.keys()][0] ?? 0.2, amount: storedTax }];
  return [...byRate.entries()]
    .sort(([a], [b]) => a - b)
    .map(([rate, centimes]) => ({ rate, amount: fromCentimes(centimes) }));
}

/** "ICE: … | IF: … | RC: … | Patente/TP: … | CNSS: …", each part only when set. */
export function identifiersLine(identity: WorkspaceIdentity): string {
  const parts: string[] = [];
  if (identity.ice) parts.push(`ICE: ${identity.ice}`);
  if (identity.identifiantFiscal) parts.push(`| IF: ${identity.identifiantFiscal}`);
  if (identity.registreCommerce) parts.push(`| RC: ${identity.registreCommerce}`);
  if (identity.taxeProfessionnelle) parts.push(`| Patente/TP: ${identity.taxeProfessionnelle}`);
  if (identity.cnss) parts.push(`| CNSS: ${identity.cnss}`);
  return parts.join(' ');
}

/** "Tél: … | Fax: … | GSM: … | Email: … | Compte/RIB: …", each part only when set. */
export function contactLine(identity: WorkspaceIdentity, lang: Language): string {
  const parts: string[] = [];
  if (identity.phone) parts.push(`${lang === 'en' ? 'Phone' : 'Tél'}: ${identity.phone}`);
  if (identity.fax) parts.push(`| Fax: ${identity.fax}`);
  if (identity.gsm) parts.push(`| GSM: ${identity.gsm}`);
  if (identity.email) parts.push(`| Email: ${identity.email}`);
  if (identity.bankAccount) parts.push(`| Compte/RIB: ${identity.bankAccount}`);
  return parts.join(' ');
}
