// Primary keys are text made here at the moment of insertion: a kind prefix, a hyphen and the current
// time in milliseconds. Two records of one kind made within the same millisecond collide and the second
// insert fails on the primary key, which is why lines (many per document, all made at once) add a suffix.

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
    /** A record whose kind gives its prefix (documents: `documents/kinds.ts`): "inv-<ms>". */
    prefixed: (prefix: string) => stamped(prefix),
    paymentId: () => stamped('pay-'),
    /**
     * The ids of the lines of one save: "item-<ms>-<0..999>". The suffix starts at a random place and
     * counts up, carrying into the next millisecond, so no two ids of one save are ever the same (random
     * suffixes alone collide about once in five saves of 20 lines).
     */
    lineItemIds: () => {
      const ms = source.now();
      let next = Math.floor(source.random() * 1000);
      return () => {
        const id = `item-${ms + Math.floor(next / 1000)}-${next % 1000}`;
        next += 1;
        return id;
      };
    },
    membershipId: (userId: string, workspaceId: string) => `${userId}_${workspaceId}`,
    /** A product's default article code (not its id). */
    defaultProductSku: () => `PROD-${String(source.now()).slice(-6)}`,
  };
}

export type Ids = ReturnType<typeof createIds>;

export const ids: Ids = createIds();
