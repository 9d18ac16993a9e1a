// The message dictionary: one table per language, both over the same key set, and the text lookup rule every
// screen uses.

import type { Language } from '../data/settings';
import { en } from './en';
import { fr } from './fr';
import type { DictionaryKey } from './keys';

export type { DictionaryKey } from './keys';
export { DICTIONARY_KEYS } from './keys';
export { en } from './en';
export { fr } from './fr';

/** One language's table: a text for every key. */
export type Dictionary = Record<DictionaryKey, string>;

export const dictionaries: Record<Language, Dictionary> = { fr, en };

/** The table of `lang`, or the French table when that language has none. */
export function dictionaryFor(lang: string): Dictionary {
  return (dictionaries as Partial<Record<string, Dictionary>>)[lang] ?? fr;
}

/**
 * The text lookup rule: the dictionary's entry for `key`; where a fallback is given, the fallback whenever the
 * entry is missing or empty. Without a fallback a missing entry reads as the empty string. The fallback is
 * shown as it stands, whatever the current language.
 */
export function label(t: Partial<Dictionary>, key: DictionaryKey, fallback?: string): string {
  const value = t[key];
  if (value === undefined || value === '') return fallback ?? '';
  return value;
}
