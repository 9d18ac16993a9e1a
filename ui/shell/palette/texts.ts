// The palette's own words in both interface languages.

import type { Language } from '../../data/settings';

export interface PaletteTexts {
  dialogLabel: string;
  placeholder: string;
  noMatches: string;
  noMatchesHint: string;
  toNavigate: string;
  toSelect: string;
}

export const PALETTE_TEXTS: Record<Language, PaletteTexts> = {
  fr: {
    dialogLabel: 'Palette de commandes',
    placeholder: 'Tapez une commande (/new, /goto) ou recherchez...',
    noMatches: 'Aucun résultat trouvé',
    noMatchesHint: "Essayez d'ajuster vos termes de recherche",
    toNavigate: 'pour naviguer',
    toSelect: 'pour sélectionner',
  },
  en: {
    dialogLabel: 'Command palette',
    placeholder: 'Type a command (/new, /goto) or search anything...',
    noMatches: 'No matches found',
    noMatchesHint: 'Try adjusting your search terms',
    toNavigate: 'to navigate',
    toSelect: 'to select',
  },
};

/** Shown on the selected item in both languages. */
export const ENTER_HINT = 'Entrée';
