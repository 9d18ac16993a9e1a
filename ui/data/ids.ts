// Primary keys are text made here at the moment of insertion: a kind prefix, a hyphen and the current
// time in milliseconds. Two records of one kind made within the same millisecond collide and the second
// insert fails on the primary key, which is why lines (many per document) add a random suffix.

export interface IdSource {
  /** Milliseconds since 1970-01-01 UTC. */
  now(): number;
  /** A number in [0, 1). */
  random(): number;
}

const systemSource: IdSource = { now: () => Date.now(), random: () => Math.random() };

export function createIds(source: IdSource = systemSource) {
  const stamped = (prefix: string) => `${prefix}${source.now()}`;
  // Derived documents take their type's number prefix without the year: "FAC-2026-" (or "FAC") → "fac-".
  const derived = (numberPrefix: string) => stamped(`${(numberPrefix.split('-')[0] ?? '').toLowerCase()}-`);
  return {
    clientId: () => stamped('client-'),
    commercialId: () => stamped('commercial-'),
    driverId: () => stamped('driver-'),
    productId: () => stamped('prod-'),
    invoiceId: () => stamped('inv-'),
    /** An invoice made by converting a quote, pro forma or delivery note: "FAC-2026-" gives "fac-<ms>". */
    conversionInvoiceId: derived,
    avoirId: () => stamped('avoir-'),
    /** A credit note derived from an invoice: "AV-2026-" gives "av-<ms>". */
    derivedCreditNoteId: derived,
    deliveryNoteId: () => stamped('bl-'),
    proformaId: () => stamped('proforma-'),
    quoteId: () => stamped('quote-'),
    paymentId: () => stamped('pay-'),
    lineItemId: () => `item-${source.now()}-${Math.floor(source.random() * 1000)}`,
    membershipId: (userId: string, workspaceId: string) => `${userId}_${workspaceId}`,
    /** A product's default article code (not its id). */
    defaultProductSku: () => `PROD-${String(source.now()).slice(-6)}`,
  };
}

export type Ids = ReturnType<typeof createIds>;

export const ids: Ids = createIds();
