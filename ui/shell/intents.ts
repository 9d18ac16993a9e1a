// What the shell asks of the section it opens: open the creation form, bring a document into view, or
// search for a text. An intent is addressed to one section and delivered to it once: the section takes it
// on arrival and says so, and the shell forgets it. The same request made again (the same code scanned
// twice) is a new intent and counts again; an intent for a section the user has left is dropped.

import { useEffect, useRef } from 'preact/hooks';

export type SectionIntent =
  /** Invoices, delivery notes, quotes: open the creation form. */
  | { kind: 'createDocument' }
  /** A document list: scroll to the document with this number and flash it. */
  | { kind: 'highlightDocument'; documentNumber: string }
  /** Products: show the list filtered by this text (a scanned code, a palette result). */
  | { kind: 'search'; text: string }
  /** Dashboard: bring the synchronisation conflicts into view, focusing this one (null: the first). */
  | { kind: 'showConflicts'; conflictId: number | null };

/** An intent on its way, numbered so that a repeat is told apart from the one already taken. */
export interface IntentDelivery {
  id: number;
  intent: SectionIntent;
}

export interface IntentInputs {
  /** The intent addressed to this section, or null. */
  intent: IntentDelivery | null;
  /** Tells the shell the intent `id` was taken. */
  onIntentTaken: (id: number) => void;
}

/** Hands each intent addressed to the section to `take` once, then tells the shell it was taken. */
export function useSectionIntent(inputs: IntentInputs, take: (intent: SectionIntent) => void): void {
  const latest = useRef({ take, onIntentTaken: inputs.onIntentTaken });
  latest.current = { take, onIntentTaken: inputs.onIntentTaken };
  const delivery = inputs.intent;
  useEffect(() => {
    if (delivery === null) return;
    latest.current.take(delivery.intent);
    latest.current.onIntentTaken(delivery.id);
    // Keyed on the delivery's number: a re-render with the same intent must not take it again.
  }, [delivery?.id]);
}
