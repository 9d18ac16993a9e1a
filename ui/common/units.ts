// The unit a product, and a document line made from it, holds when none was given: the one the
// wholesalers count most goods in. The printed sheet words it per language.

export const DEFAULT_UNIT = 'pièce';
