// The conflicts' words in both interface languages: what kind of record, why the run set it aside, how many
// there are, and what each resolution does. The host stores codes; these are the only words for them.

import type { Language } from '../../data/settings';
import type { ConflictDirection, ResolveAction, SyncConflict } from './queries';

interface ConflictTexts {
  kinds: Record<string, string>;
  unknownKind: string;
  /** "2 conflicts", in the panel. */
  count: (n: number) => string;
  /** "2 sync conflicts", in the palette. */
  paletteCount: (n: number) => string;
  directions: Record<ConflictDirection, string>;
  actions: Record<ResolveAction, string>;
  actionHints: Record<ResolveAction, string>;
  listLabel: string;
  unnamed: string;
  loadFailed: string;
  reasons: {
    number_taken: (number: string) => string;
    duplicate: (column: string | null) => string;
    missing_reference: string;
    invalid_row: (column: string | null) => string;
    missing_id: string;
    other_workspace: string;
    refused: (message: string | null) => string;
    deleted_elsewhere: string;
    edited_on_both: (columns: string | null) => string;
    database: (message: string | null) => string;
    unknown: (code: string) => string;
  };
}

const plural = (lang: Language) => new Intl.PluralRules(lang === 'fr' ? 'fr-FR' : 'en-GB');

/** `one` or `other` form for `n` under the language's own rule (French counts 0 and 1 as singular). */
function counted(lang: Language, n: number, one: string, other: string): string {
  return `${n} ${plural(lang).select(n) === 'one' ? one : other}`;
}

export const CONFLICT_TEXTS: Record<Language, ConflictTexts> = {
  fr: {
    kinds: {
      clients: 'Client',
      products: 'Produit',
      livreurs: 'Livreur',
      invoices: 'Document',
      lineItems: 'Ligne de document',
      payments: 'Règlement',
      commerciaux: 'Commercial',
    },
    unknownKind: 'Fiche',
    count: (n) => counted('fr', n, 'conflit', 'conflits'),
    paletteCount: (n) => counted('fr', n, 'conflit de synchronisation', 'conflits de synchronisation'),
    directions: { received: 'Reçu du service', sent: 'Envoyé au service' },
    actions: { retry: 'Réessayer', mine: 'Garder la mienne', theirs: 'Prendre la leur' },
    actionHints: {
      retry: 'Réessayer à la prochaine synchronisation',
      mine: 'Renvoyer la version de ce poste pour qu’elle l’emporte sur le service',
      theirs: 'Remplacer la version de ce poste par celle du service',
    },
    listLabel: 'Conflits de synchronisation',
    unnamed: 'Sans nom',
    loadFailed: 'Impossible de lire les conflits de synchronisation : ',
    reasons: {
      number_taken: (number) =>
        `Le numéro ${number} est déjà utilisé sur le service et n’a pas pu être remplacé`,
      duplicate: (column) =>
        column === null
          ? 'Une autre fiche de ce poste porte déjà la même valeur'
          : `Une autre fiche de ce poste porte déjà la même valeur (${column})`,
      missing_reference: 'Fait référence à une fiche introuvable sur ce poste',
      invalid_row: (column) =>
        column === null ? 'Données reçues invalides' : `Données reçues invalides (${column})`,
      missing_id: 'Fiche reçue sans identifiant',
      other_workspace: 'Appartient à un autre espace de travail',
      refused: (message) =>
        message === null ? 'Refusé par le service' : `Refusé par le service : ${message}`,
      deleted_elsewhere: 'Supprimé sur un autre poste ; la modification de ce poste a été gardée',
      edited_on_both: (columns) =>
        columns === null
          ? 'Modifié ici et sur un autre poste ; la modification la plus récente l’a emporté'
          : `Modifié ici et sur un autre poste (${columns}) ; la modification la plus récente l’a emporté`,
      database: (message) =>
        message === null ? 'Erreur de la base locale' : `Erreur de la base locale : ${message}`,
      unknown: (code) => `Synchronisation impossible (${code})`,
    },
  },
  en: {
    kinds: {
      clients: 'Client',
      products: 'Product',
      livreurs: 'Driver',
      invoices: 'Document',
      lineItems: 'Document line',
      payments: 'Payment',
      commerciaux: 'Sales representative',
    },
    unknownKind: 'Record',
    count: (n) => counted('en', n, 'conflict', 'conflicts'),
    paletteCount: (n) => counted('en', n, 'sync conflict', 'sync conflicts'),
    directions: { received: 'Received from the service', sent: 'Sent to the service' },
    actions: { retry: 'Retry', mine: 'Keep mine', theirs: 'Take theirs' },
    actionHints: {
      retry: 'Try again on the next synchronisation',
      mine: 'Send this desktop’s version again so that it wins on the service',
      theirs: 'Replace this desktop’s version with the service’s',
    },
    listLabel: 'Synchronisation conflicts',
    unnamed: 'Unnamed',
    loadFailed: 'Could not read the synchronisation conflicts: ',
    reasons: {
      number_taken: (number) => `Number ${number} is already used on the service and could not be replaced`,
      duplicate: (column) =>
        column === null
          ? 'Another record on this desktop already has the same value'
          : `Another record on this desktop already has the same value (${column})`,
      missing_reference: 'Refers to a record this desktop cannot find',
      invalid_row: (column) =>
        column === null ? 'The received data is invalid' : `The received data is invalid (${column})`,
      missing_id: 'Received without an identifier',
      other_workspace: 'Belongs to another workspace',
      refused: (message) =>
        message === null ? 'Refused by the service' : `Refused by the service: ${message}`,
      deleted_elsewhere: 'Deleted on another desktop; this desktop’s edit was kept',
      edited_on_both: (columns) =>
        columns === null
          ? 'Changed here and on another desktop; the later change won'
          : `Changed here and on another desktop (${columns}); the later change won`,
      database: (message) => (message === null ? 'Local database error' : `Local database error: ${message}`),
      unknown: (code) => `Could not be synchronised (${code})`,
    },
  },
};

function detailText(detail: Readonly<Record<string, unknown>>, key: string): string | null {
  const value = detail[key];
  if (typeof value === 'string' && value.trim() !== '') return value.trim();
  if (typeof value === 'number') return String(value);
  return null;
}

function detailList(detail: Readonly<Record<string, unknown>>, key: string): string | null {
  const value = detail[key];
  if (!Array.isArray(value)) return detailText(detail, key);
  const names = value.filter((item): item is string => typeof item === 'string' && item !== '');
  return names.length === 0 ? null : names.join(', ');
}

/** Why the run set `conflict` aside, in words, with what its detail adds. */
export function reasonText(
  conflict: Pick<SyncConflict, 'reason' | 'detail' | 'label'>,
  lang: Language,
): string {
  const { reasons } = CONFLICT_TEXTS[lang];
  const { detail } = conflict;
  switch (conflict.reason) {
    case 'number_taken':
      return reasons.number_taken(detailText(detail, 'number') ?? conflict.label);
    case 'duplicate':
      return reasons.duplicate(detailText(detail, 'column'));
    case 'missing_reference':
      return reasons.missing_reference;
    case 'invalid_row':
      return reasons.invalid_row(detailText(detail, 'column'));
    case 'missing_id':
      return reasons.missing_id;
    case 'other_workspace':
      return reasons.other_workspace;
    case 'refused':
      return reasons.refused(detailText(detail, 'message'));
    case 'deleted_elsewhere':
      return reasons.deleted_elsewhere;
    case 'edited_on_both':
      return reasons.edited_on_both(detailList(detail, 'columns'));
    case 'database':
      return reasons.database(detailText(detail, 'message'));
    default:
      return reasons.unknown(conflict.reason);
  }
}

/** The kind of record in words. */
export function kindText(kind: string, lang: Language): string {
  const texts = CONFLICT_TEXTS[lang];
  return Object.hasOwn(texts.kinds, kind) ? (texts.kinds[kind] as string) : texts.unknownKind;
}

/** The name the user knows the record by: its label, else its id, else "Unnamed". */
export function conflictName(conflict: Pick<SyncConflict, 'label' | 'rowId'>, lang: Language): string {
  if (conflict.label.trim() !== '') return conflict.label;
  if (conflict.rowId !== '') return conflict.rowId;
  return CONFLICT_TEXTS[lang].unnamed;
}
