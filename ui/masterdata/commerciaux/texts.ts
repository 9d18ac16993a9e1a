// The sales representatives screen's own texts, chosen by language (the dictionary holds the shared labels).

import type { Lang } from '../../i18n/language';

export interface RepresentativeTexts {
  filterPlaceholder: string;
  deleteTitle: string;
  deleteMessage: (name: string) => string;
  cancel: string;
  delete: string;
}

export const REPRESENTATIVE_TEXTS: Record<Lang, RepresentativeTexts> = {
  fr: {
    filterPlaceholder: 'Filtrer par nom ou email...',
    deleteTitle: 'Confirmer la suppression',
    deleteMessage: (name) =>
      `Êtes-vous sûr de vouloir supprimer l'agent commercial "${name}" ? Cette action est irréversible.`,
    cancel: 'Annuler',
    delete: 'Supprimer',
  },
  en: {
    filterPlaceholder: 'Filter by name or email...',
    deleteTitle: 'Confirm Deletion',
    deleteMessage: (name) =>
      `Are you sure you want to delete sales representative "${name}"? This action is permanent and cannot be undone.`,
    cancel: 'Cancel',
    delete: 'Delete',
  },
};

/** A failed save without a message of its own, in both languages. */
export const SAVE_FAILED = 'Failed to save sales representative.';

/** Form placeholders, the same in both languages. */
export const REPRESENTATIVE_PLACEHOLDERS = {
  name: 'e.g. Youssef El Amrani',
  email: 'youssef@entreprise.ma',
  phone: 'e.g. +212 600 000 000',
} as const;
