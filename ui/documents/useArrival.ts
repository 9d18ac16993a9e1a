// What a document screen does on arrival: open the creation form when asked, or bring a named document
// into view. Each request counts, also the same number asked for again while the list is open.

import { useEffect, useState } from 'preact/hooks';

import type { HighlightRequest } from '../common/VirtualTable';
import { useSectionIntent } from '../shell/intents';
import type { SectionInputs } from '../shell/SectionOutlet';
import type { DocumentTypeCode } from './kinds';
import { documentPosition } from './queries';

/** The row to highlight in the list of `type` searched with `filter`; none while the form is open. */
export function useArrival(
  inputs: SectionInputs,
  type: DocumentTypeCode,
  filter: string,
  formOpen: boolean,
  openCreation: () => void,
): HighlightRequest | null {
  const [highlight, setHighlight] = useState<HighlightRequest | null>(null);
  const [request, setRequest] = useState<{ number: string; request: number } | null>(null);
  useSectionIntent(inputs, (intent) => {
    if (intent.kind === 'createDocument') openCreation();
    if (intent.kind === 'highlightDocument') {
      setRequest((previous) => ({ number: intent.documentNumber, request: (previous?.request ?? 0) + 1 }));
    }
  });

  // The table scrolls to the document's place in the list and marks it for a while.
  useEffect(() => {
    if (request === null || formOpen) return;
    let live = true;
    documentPosition({ type, filter }, request.number).then(
      (position) => {
        if (live && position !== null) setHighlight({ index: position, request: request.request });
      },
      (failure: unknown) => console.error('Failed to find the document in the list:', failure),
    );
    return () => {
      live = false;
    };
    // The highlight is looked for once per request.
  }, [request]);

  return highlight;
}
