// A client's statement of account over a period: the balance carried in (everything dated before the
// period), the movements of the period in date order with the balance after each, the balance carried out,
// and that balance split by how long it has been past due. Every amount is in centimes; a positive balance
// is what the client owes.
//
// What moves the account:
// - an invoice, once it has left the draft state (a draft has not been sent to the client, and the
//   documents themselves only let a credit note be made from a sent or paid invoice), adds its total;
// - a credit note takes its total off, whichever sign it was stored with (as the sales journal nets it);
//   credit notes never leave the draft state, so all of them count;
// - a collected payment takes its amount off on the day it was collected: a cheque or a bill once it is
//   "ENCAISSE", a payment by any other method once it is "COMPLETED";
// - an invoice marked paid is settled in full: what its collected payments do not cover is taken off on
//   the day it was marked paid, so an invoice paid in cash does not stay owed, and one paid by a cheque
//   that was collected is not counted twice.
//
// The ageing works on what is still owed at the period's end, invoice by invoice, from its due date (its
// issue date when it has none): a credit note or a payment tied to an invoice settles that invoice; what is
// tied to none (a credit note typed in the form, a payment on an invoice that does not count, an invoice
// overpaid) settles the oldest debts first, and a credit left over shows as not due.

import { type Centimes } from '../common/money';
import { creditNoteStoredPositive } from '../reports/journal';
import type { Period } from '../reports/period';

export interface StatementDocument {
  id: string;
  number: string;
  type: 'FACTURE' | 'AVOIR';
  /** YYYY-MM-DD. */
  issueDate: string;
  /** YYYY-MM-DD, or '' when the document has none. */
  dueDate: string;
  status: string;
  subtotal: Centimes;
  tax: Centimes;
  total: Centimes;
  /** The invoice a credit note was derived from, '' for an invoice or a typed credit note. */
  originalInvoiceId: string;
  /** The local day an invoice marked paid was marked so, '' otherwise. */
  paidOn: string;
  deleted: boolean;
}

export interface StatementPayment {
  id: string;
  invoiceId: string;
  /** The paid invoice's number, '' when it is gone. */
  invoiceNumber: string;
  /** "CHECK", "TRAITE" or another method received from the cloud service. */
  method: string;
  /** The instrument's number, '' when none. */
  reference: string;
  bank: string;
  /** The local day it was collected. */
  collectedOn: string;
  amount: Centimes;
}

export type EntryKind = 'invoice' | 'creditNote' | 'payment' | 'settlement';

export interface StatementEntry {
  kind: EntryKind;
  date: string;
  /** The document's or the instrument's number. */
  reference: string;
  /** The invoice a credit note or a payment relates to, '' when none. */
  relatedNumber: string;
  /** The id of the invoice the entry is or relates to, '' when none. */
  invoiceId: string;
  /** For a payment, its method; '' otherwise. */
  method: string;
  bank: string;
  /** An invoice's due date, '' for the other entries. */
  dueDate: string;
  debit: Centimes;
  credit: Centimes;
  /** The balance after this entry. */
  balance: Centimes;
}

export type AgeBucket = 'notDue' | 'days1to30' | 'days31to60' | 'days61to90' | 'over90';

export const AGE_BUCKETS: readonly AgeBucket[] = [
  'notDue',
  'days1to30',
  'days31to60',
  'days61to90',
  'over90',
];

export interface Statement {
  period: Period;
  /** The day the balance is aged at: the period's last day, or today when the period ends later. */
  asOf: string;
  opening: Centimes;
  entries: StatementEntry[];
  debits: Centimes;
  credits: Centimes;
  closing: Centimes;
  /** The closing balance by age; the buckets add up to it. */
  ageing: Record<AgeBucket, Centimes>;
}

/** Whether a document moves the client's account (see above). */
export function countsOnStatement(document: StatementDocument): boolean {
  if (document.deleted) return false;
  return document.type === 'AVOIR' || document.status !== 'DRAFT';
}

/** What a credit note takes off the account: its total, positive, whatever sign it was stored with. */
export function creditNoteCredit(document: Pick<StatementDocument, 'subtotal' | 'tax' | 'total'>): Centimes {
  // A row that came with its total alone is judged on that total.
  const stored =
    document.subtotal === 0 && document.tax === 0
      ? { base: document.total, vat: 0 }
      : { base: document.subtotal, vat: document.tax };
  const reduces = creditNoteStoredPositive(stored);
  return reduces ? document.total : -document.total;
}

/** Whole calendar days from `from` to `to` (both YYYY-MM-DD); negative when `to` is earlier. */
export function daysBetween(from: string, to: string): number {
  const day = (text: string) =>
    Date.UTC(Number(text.slice(0, 4)), Number(text.slice(5, 7)) - 1, Number(text.slice(8, 10)));
  return Math.round((day(to) - day(from)) / 86_400_000);
}

/** The bucket of an amount due on `dueDate`, seen on `asOf`. */
export function ageBucket(dueDate: string, asOf: string): AgeBucket {
  const late = daysBetween(dueDate, asOf);
  if (late <= 0) return 'notDue';
  if (late <= 30) return 'days1to30';
  if (late <= 60) return 'days31to60';
  if (late <= 90) return 'days61to90';
  return 'over90';
}

const KIND_ORDER: Record<EntryKind, number> = { invoice: 0, creditNote: 1, settlement: 2, payment: 3 };

type Movement = Omit<StatementEntry, 'balance'>;

function movementsOf(
  documents: readonly StatementDocument[],
  payments: readonly StatementPayment[],
): Movement[] {
  const counted = documents.filter(countsOnStatement);
  const numberOf = new Map(documents.map((document) => [document.id, document.number]));
  const collectedOn = new Map<string, Centimes>();
  for (const payment of payments) {
    collectedOn.set(payment.invoiceId, (collectedOn.get(payment.invoiceId) ?? 0) + payment.amount);
  }
  const blank = { relatedNumber: '', method: '', bank: '', dueDate: '', debit: 0, credit: 0 };
  const movements: Movement[] = [];
  for (const document of counted) {
    if (document.type === 'FACTURE') {
      movements.push({
        ...blank,
        kind: 'invoice',
        date: document.issueDate,
        reference: document.number,
        dueDate: document.dueDate,
        debit: document.total,
        invoiceId: document.id,
      });
      const uncovered = document.total - (collectedOn.get(document.id) ?? 0);
      if (document.status === 'PAID' && uncovered > 0) {
        movements.push({
          ...blank,
          kind: 'settlement',
          date: document.paidOn === '' ? document.issueDate : document.paidOn,
          reference: document.number,
          credit: uncovered,
          invoiceId: document.id,
        });
      }
    } else {
      movements.push({
        ...blank,
        kind: 'creditNote',
        date: document.issueDate,
        reference: document.number,
        relatedNumber: numberOf.get(document.originalInvoiceId) ?? '',
        credit: creditNoteCredit(document),
        invoiceId: document.originalInvoiceId,
      });
    }
  }
  for (const payment of payments) {
    movements.push({
      ...blank,
      kind: 'payment',
      date: payment.collectedOn,
      reference: payment.reference,
      relatedNumber: payment.invoiceNumber,
      method: payment.method,
      bank: payment.bank,
      credit: payment.amount,
      invoiceId: payment.invoiceId,
    });
  }
  return movements.sort(
    (a, b) =>
      a.date.localeCompare(b.date) ||
      KIND_ORDER[a.kind] - KIND_ORDER[b.kind] ||
      a.reference.localeCompare(b.reference),
  );
}

interface OpenInvoice {
  id: string;
  due: string;
  owed: Centimes;
}

function ageingOf(movements: readonly Movement[], asOf: string): Record<AgeBucket, Centimes> {
  const open = new Map<string, OpenInvoice>();
  for (const movement of movements) {
    if (movement.kind === 'invoice') {
      const due = movement.dueDate === '' ? movement.date : movement.dueDate;
      open.set(movement.invoiceId, { id: movement.invoiceId, due, owed: movement.debit });
    }
  }
  let unassigned: Centimes = 0;
  for (const movement of movements) {
    if (movement.kind === 'invoice') continue;
    const invoice = open.get(movement.invoiceId);
    if (invoice === undefined) unassigned += movement.credit;
    else invoice.owed -= movement.credit;
  }
  const oldestFirst = [...open.values()].sort(
    (a, b) => a.due.localeCompare(b.due) || a.id.localeCompare(b.id),
  );
  for (const invoice of oldestFirst) {
    if (invoice.owed < 0) {
      unassigned -= invoice.owed;
      invoice.owed = 0;
    }
  }
  for (const invoice of oldestFirst) {
    const settled = Math.min(invoice.owed, unassigned);
    invoice.owed -= settled;
    unassigned -= settled;
  }
  const ageing: Record<AgeBucket, Centimes> = {
    notDue: 0,
    days1to30: 0,
    days31to60: 0,
    days61to90: 0,
    over90: 0,
  };
  for (const invoice of oldestFirst) ageing[ageBucket(invoice.due, asOf)] += invoice.owed;
  ageing.notDue -= unassigned;
  return ageing;
}

/**
 * The statement of `period` from all of a client's documents and collected payments (those dated after the
 * period are left out here, so the caller may pass more). `today` caps the day the balance is aged at.
 */
export function buildStatement(
  documents: readonly StatementDocument[],
  payments: readonly StatementPayment[],
  period: Period,
  today: string,
): Statement {
  const upToEnd = movementsOf(documents, payments).filter((movement) => movement.date <= period.to);
  let balance: Centimes = 0;
  let debits: Centimes = 0;
  let credits: Centimes = 0;
  const entries: StatementEntry[] = [];
  for (const movement of upToEnd) {
    balance += movement.debit - movement.credit;
    if (movement.date < period.from) continue;
    debits += movement.debit;
    credits += movement.credit;
    entries.push({ ...movement, balance });
  }
  const opening = balance - debits + credits;
  const asOf = today < period.to ? today : period.to;
  return {
    period,
    asOf,
    opening,
    entries,
    debits,
    credits,
    closing: balance,
    ageing: ageingOf(upToEnd, asOf),
  };
}
