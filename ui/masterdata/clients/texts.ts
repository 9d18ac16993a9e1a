// The clients screen's own texts, chosen by language (the dictionary holds the shared labels).

import type { Lang } from '../../i18n/language';

export interface ClientTexts {
  subtitle: string;
  filterPlaceholder: string;
  empty: string;
  deleteTitle: string;
  deleteMessage: (name: string) => string;
  cancel: string;
  delete: string;
}

export const CLIENT_TEXTS: Record<Lang, ClientTexts> = {
  fr: {
    subtitle: 'Gérez et visualisez les profils clients locaux enregistrés dans SQLite.',
    filterPlaceholder: 'Filtrer par nom de client ou ICE...',
    empty: 'Aucun client trouvé dans le cache de la base de données locale.',
    deleteTitle: 'Confirmer la suppression',
    deleteMessage: (name) =>
      `Êtes-vous sûr de vouloir supprimer le client "${name}" ? Cette action est irréversible.`,
    cancel: 'Annuler',
    delete: 'Supprimer',
  },
  en: {
    subtitle: 'Manage and view local client profiles saved in SQLite.',
    filterPlaceholder: 'Filter by client name or ICE...',
    empty: 'No clients found in local database cache.',
    deleteTitle: 'Confirm Deletion',
    deleteMessage: (name) =>
      `Are you sure you want to delete client "${name}"? This action is permanent and cannot be undone.`,
    cancel: 'Cancel',
    delete: 'Delete',
  },
};

/** Form placeholders, the same in both languages. */
export const CLIENT_PLACEHOLDERS = {
  ice: '001234567000089',
  phone: 'e.g. +212 600 000 000',
  email: 'contact@entreprise.ma',
  city: 'e.g. Casablanca',
  address: 'e.g. 45 Bd de Paris',
} as const;
