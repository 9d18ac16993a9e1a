// The preview of a printed sheet over the screen: a header bar with the title, the number, the print
// button and the close button, and the sheet at its A4 size. Printing hands the page to the platform's
// print dialog; the print style sheet keeps only the sheet on the paper.

import './sheet.css';

import { Printer } from 'lucide-preact';
import type { ComponentChildren, JSX } from 'preact';
import { useId, useRef } from 'preact/hooks';

import { printPage } from '../data/printPage';
import { CloseButton } from '../widgets/CloseButton';
import { useModal } from '../widgets/useModal';
import { toast } from '../widgets/toast';

export interface SheetPreviewProps {
  title: string;
  /** The document's number, shown after the title; none for a sheet that is not one document. */
  number?: string;
  printLabel: string;
  closeLabel: string;
  onClose: () => void;
  children: ComponentChildren;
}

export function SheetPreview(props: SheetPreviewProps): JSX.Element {
  const frame = useRef<HTMLDivElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const modal = useModal(true, frame, closeButton, props.onClose);
  return (
    <div class="widget-backdrop sheet-backdrop" {...modal.backdrop}>
      <div
        ref={frame}
        class="sheet-preview"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={modal.onKeyDown}
      >
        <header class="sheet-preview-bar">
          <h2 id={titleId} class="sheet-preview-title">
            {props.title}
            {props.number !== undefined && <span class="sheet-preview-number"> #{props.number}</span>}
          </h2>
          <div class="sheet-preview-tools">
            <button
              type="button"
              class="widget-button widget-button-primary"
              data-action="print-sheet"
              onClick={() => {
                printPage().catch((failure: unknown) => {
                  console.error('Failed to print:', failure);
                  toast.error(`Error: ${String(failure)}`);
                });
              }}
            >
              <Printer size={15} aria-hidden="true" />
              {props.printLabel}
            </button>
            <CloseButton buttonRef={closeButton} label={props.closeLabel} onClose={props.onClose} />
          </div>
        </header>
        <div class="sheet-preview-body">{props.children}</div>
      </div>
    </div>
  );
}
