// How a document is looked at: its kind's A4 sheet in the preview, or the credit notes' side panel. The
// issuer printed on the sheets is read once per visit of the screen.

import { useEffect, useState } from 'preact/hooks';

import { EMPTY_IDENTITY, loadPrintIdentity, type WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';
import { DocumentSheet } from '../sheet/DocumentSheet';
import { SheetPreview } from '../sheet/SheetPreview';
import { CreditNotePanel } from './CreditNotePanel';
import type { DocumentKind } from './kinds';
import type { StoredLine } from './model';
import { type DocumentRow, loadLines } from './queries';
import type { DocumentsTexts } from './texts';

export interface Viewed {
  row: DocumentRow;
  lines: readonly StoredLine[];
}

/** The document being looked at, and the way to look at another (its lines are read first). */
export function useViewedDocument() {
  const [viewed, setViewed] = useState<Viewed | null>(null);
  const view = async (row: DocumentRow) => {
    const lines = await loadLines(row.id).catch((failure: unknown) => {
      console.error('Failed to load the document lines:', failure);
      return viewed?.lines ?? [];
    });
    setViewed({ row, lines });
  };
  return { viewed, view, close: () => setViewed(null) };
}

export interface DocumentViewerProps {
  kind: DocumentKind;
  viewed: Viewed | null;
  workspaceId: string;
  texts: DocumentsTexts;
  lang: Language;
  onClose: () => void;
}

export function DocumentViewer({ kind, viewed, workspaceId, texts, lang, onClose }: DocumentViewerProps) {
  const [identity, setIdentity] = useState<WorkspaceIdentity>(EMPTY_IDENTITY);
  useEffect(() => {
    if (kind.sheet === null) return;
    loadPrintIdentity(workspaceId).then(setIdentity, (failure: unknown) =>
      console.error('Failed to load the workspace identity:', failure),
    );
  }, [kind.sheet, workspaceId]);

  if (kind.sheet === null) {
    return <CreditNotePanel viewed={viewed} onClose={onClose} closeLabel={texts.closeLabel} />;
  }
  if (viewed === null) return null;
  return (
    <SheetPreview
      title={kind.sheet.previewTitle[lang]}
      number={viewed.row.number}
      printLabel={texts.printLabel}
      closeLabel={texts.closeLabel}
      onClose={onClose}
    >
      <DocumentSheet
        document={viewed.row}
        lines={viewed.lines}
        identity={identity}
        variant={kind.sheet}
        lang={lang}
      />
    </SheetPreview>
  );
}
