// Telling the user that a document of this desktop changed its number: the service refused the number
// because another desktop issued it first, and the run gave the document the next free one. Someone may
// already have written the old number on a delivery or told it to a client, so each change is named.

import type { Language } from '../data/settings';
import { toast } from '../widgets/toast';
import type { Renumbering } from './cloud';

/** More changes than this in one run are summed up in one notice after the first ones. */
export const MAX_NAMED_RENUMBERINGS = 3;

/** Where the first-run setup leaves its run's changes for the main layout it reloads into. */
export const HELD_RENUMBERINGS_KEY = 'sync:renumbered';

export function renumberingText(change: Pick<Renumbering, 'from' | 'to'>, lang: Language): string {
  return lang === 'fr'
    ? `${change.from} est devenu ${change.to} : un autre poste a émis ce numéro en premier`
    : `${change.from} is now ${change.to}: another desktop issued that number first`;
}

function othersText(count: number, lang: Language): string {
  return lang === 'fr'
    ? `${count} autres documents ont reçu un nouveau numéro : un autre poste avait émis les leurs en premier`
    : `${count} other documents got a new number: another desktop issued theirs first`;
}

/** The notices for one run's changes: each named, or the first ones named and the rest counted. */
export function renumberingNotices(changes: readonly Renumbering[], lang: Language): string[] {
  if (changes.length <= MAX_NAMED_RENUMBERINGS) return changes.map((change) => renumberingText(change, lang));
  const named = changes.slice(0, MAX_NAMED_RENUMBERINGS - 1);
  return [
    ...named.map((change) => renumberingText(change, lang)),
    othersText(changes.length - named.length, lang),
  ];
}

export function announceRenumberings(changes: readonly Renumbering[], lang: Language): void {
  for (const text of renumberingNotices(changes, lang)) toast.info(text);
}

function isRenumbering(value: unknown): value is Renumbering {
  if (typeof value !== 'object' || value === null) return false;
  const { from, to } = value as Record<string, unknown>;
  return typeof from === 'string' && typeof to === 'string';
}

function sessionStore(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

/**
 * Keeps `changes` for the page that the setup's reload brings up: a notice shown now would vanish with
 * the reload a second later. Session storage survives the reload and ends with the window.
 */
export function holdRenumberings(changes: readonly Renumbering[], storage = sessionStore()): void {
  if (changes.length === 0 || storage === null) return;
  try {
    storage.setItem(HELD_RENUMBERINGS_KEY, JSON.stringify(changes));
  } catch (failure) {
    console.error('[Sync] Could not keep the renumbering notices:', failure);
  }
}

/** Takes (and forgets) the changes a setup run held back; a damaged entry holds none. */
export function takeHeldRenumberings(storage = sessionStore()): Renumbering[] {
  if (storage === null) return [];
  const text = storage.getItem(HELD_RENUMBERINGS_KEY);
  if (text === null) return [];
  storage.removeItem(HELD_RENUMBERINGS_KEY);
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isRenumbering) : [];
  } catch {
    return [];
  }
}
