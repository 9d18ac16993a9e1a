// The texts of the printed sheet that are worked out rather than written: amounts, unit words, the VAT
// rows, and the issuer's identifier and contact lines of the footer.

import { fromCentimes, toCentimes, vatGroups } from '../common/money';
import { DEFAULT_UNIT } from '../common/units';
import type { WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';
import { DEFAULT_VAT_RATE } from '../documents/model';

/** An amount as the sheet prints it: two decimals, a decimal point, no grouping. */
export function sheetAmount(amount: number): string {
  return fromCentimes(toCentimes(amount)).toFixed(2);
}

/** The unit word of a line: "pièce" (or "unit" in English) for the default unit, the stored one otherwise. */
export function unitWord(unit: string, lang: Language): string {
  if (unit === '' || unit === DEFAULT_UNIT) return lang === 'en' ? 'unit' : 'pièce';
  return unit;
}

export interface VatRow {
  rate: number;
  amount: number;
}

/**
 * One VAT row per rate of the lines, in increasing rate, each worked on its lines' summed amounts as the
 * totals are. A document of one rate prints its stored VAT under that rate (whatever rule stored it); a
 * document without lines prints its stored VAT at 20 %.
 */
export function vatRows(
  lines: readonly { amount: number; vatRate: number | null }[],
  storedTax: number,
): VatRow[] {
  const groups = vatGroups(
    lines.map((line) => ({ amount: toCentimes(line.amount), vatRate: line.vatRate ?? DEFAULT_VAT_RATE })),
  );
  if (groups.length <= 1) return [{ rate: groups[0]?.rate ?? DEFAULT_VAT_RATE, amount: storedTax }];
  return groups.map((group) => ({ rate: group.rate, amount: fromCentimes(group.vat) }));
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
