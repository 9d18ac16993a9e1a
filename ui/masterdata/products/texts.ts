// The catalogue screen's own words (those not in the shared dictionary) in both interface languages.

import type { Language } from '../../data/settings';

export interface ProductTexts {
  searchPlaceholder: string;
  noProducts: string;
  deleteTitle: string;
  deleteMessage: (designation: string) => string;
  deleteCancel: string;
  deleteConfirm: string;
}

export const PRODUCT_TEXTS: Record<Language, ProductTexts> = {
  fr: {
    searchPlaceholder: 'Filtrer par SKU ou désignation...',
    noProducts: 'Aucun produit trouvé dans le cache de la base de données locale.',
    deleteTitle: 'Confirmer la suppression',
    deleteMessage: (designation) =>
      `Êtes-vous sûr de vouloir supprimer le produit "${designation}" ? Cette action est irréversible.`,
    deleteCancel: 'Annuler',
    deleteConfirm: 'Supprimer',
  },
  en: {
    searchPlaceholder: 'Filter by SKU or description...',
    noProducts: 'No products found in local database cache.',
    deleteTitle: 'Confirm Deletion',
    deleteMessage: (designation) =>
      `Are you sure you want to delete product "${designation}"? This action is permanent and cannot be undone.`,
    deleteCancel: 'Cancel',
    deleteConfirm: 'Delete',
  },
};

/** Placeholders of the form's fields, the same in both languages. */
export const FIELD_PLACEHOLDERS = {
  sku: 'e.g. HUIL-OLIV-1L',
  designation: "e.g. Huile d'Olive 1 Litre",
  price: 'e.g. 45.00',
  unit: 'e.g. pièce, kg, litre, carton',
  stock: 'e.g. 100',
} as const;
