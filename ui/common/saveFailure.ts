// The one rule for wording a failed save. A refusal by the database reaches the page as the bridge's bare
// error text (English, meant for developers); a failure raised by our own code carries a message written
// for the user. Each screen keeps its own sentence and says how much of the cause it shows:
//   - "sentence": the screen's sentence alone, unless the failure carries a message of our own (clients,
//     sales representatives);
//   - "sentenceAndCause": the screen's sentence, then the database's text in brackets, so the cause is
//     there for whoever fixes it but never stands alone in a French interface (products, drivers,
//     settings).

import { errorText } from '../data/invoke';

/** What a save answers: done, or the text its form shows. */
export type SaveOutcome = { ok: true } | { ok: false; error: string };

export const SAVED: SaveOutcome = { ok: true };

/**
 * What a record's save procedure answers, for its screen to word: saved; refused by a check of the form
 * (`Check`, before anything was written); or failed, with what the bridge rejected.
 */
export type WriteOutcome<Check extends string> =
  { ok: true } | { ok: false; error: Check } | { ok: false; error: 'failed'; failure: unknown };

export type FailureWording = 'sentence' | 'sentenceAndCause';

/** The user-facing message a failure carries, or null when it carries none (a bare text, an empty message). */
export function ownMessage(failure: unknown): string | null {
  if (typeof failure !== 'object' || failure === null || !('message' in failure)) return null;
  const { message } = failure;
  return typeof message === 'string' && message !== '' ? message : null;
}

/** The text a form shows for `failure`, worded after `sentence`, the screen's own text. */
export function saveFailureText(
  failure: unknown,
  sentence: string,
  wording: FailureWording = 'sentence',
): string {
  if (wording === 'sentence') return ownMessage(failure) ?? sentence;
  const cause = failure === undefined || failure === null ? '' : errorText(failure).trim();
  return cause === '' ? sentence : `${sentence} (${cause})`;
}

/** `saveFailureText` as a refused outcome. */
export function refusedSave(
  failure: unknown,
  sentence: string,
  wording: FailureWording = 'sentence',
): SaveOutcome {
  return { ok: false, error: saveFailureText(failure, sentence, wording) };
}
