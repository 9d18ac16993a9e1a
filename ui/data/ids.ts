// Primary keys are text made here at the moment of insertion: a kind prefix, a hyphen and the current
// time in milliseconds. Two records of one kind made within the same millisecond collide and the second
// insert fails on the primary key, which is why lines (many per document) add a random suffix.

import { DOCUMENT_TYPES, derivedIdPrefix, type DocumentTypeCode } from '../documents/types';

export interface IdSource {
  /** Milliseconds since 1970-01-01 UTC. */
  now(): number;
  /** A number in [0, 1). */
  random(): number;
}

const systemSource: IdSource = { now: () => Date.now(), random: () => Math.random() };

export function createIds(source: IdSource = systemSource) {
  const stamped = (prefix: string) => `${prefix}${source.now()}`;
  return {
    clientId: () => stamped('client-'),
    commercialId: () => stamped('commercial-'),
    driverId: () => stamped('driver-'),
    productId: () => stamped('prod-'),
    /** A document made by its creation form: "inv-<ms>", "bl-<ms>", "quote-<ms>", … */
    documentId: (type: DocumentTypeCode) => stamped(DOCUMENT_TYPES[type].idPrefix),
    /** A document derived from another (a conversion, a credit note): "fac-<ms>", "av-<ms>", "bl-<ms>". */
    derivedDocumentId: (type: DocumentTypeCode) => stamped(derivedIdPrefix(type)),
    paymentId: () => stamped('pay-'),
    lineItemId: () => `item-${source.now()}-${Math.floor(source.random() * 1000)}`,
    membershipId: (userId: string, workspaceId: string) => `${userId}_${workspaceId}`,
    /** A product's default article code (not its id). */
    defaultProductSku: () => `PROD-${String(source.now()).slice(-6)}`,
  };
}

export type Ids = ReturnType<typeof createIds>;

export const ids: Ids = createIds();
