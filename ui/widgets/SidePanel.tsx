// SidePanel: a modal panel sliding in from the right, with a title, a close button and any content; the
// backdrop, Escape and the close button close it, and the focus starts on the close button.

import './widgets.css';

import type { ComponentChildren } from 'preact';
import { useId, useRef } from 'preact/hooks';

import { CloseButton } from './CloseButton';
import { useModal } from './useModal';

export interface SidePanelProps {
  open: boolean;
  title: string;
  onClose: () => void;
  children?: ComponentChildren;
  /** Accessible name of the close button. */
  closeLabel?: string;
}

export function SidePanel({ open, title, onClose, children, closeLabel = 'Close' }: SidePanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const modal = useModal(open, panelRef, closeRef, onClose);

  if (!open) return null;
  return (
    <div class="widget-backdrop sidepanel-backdrop" {...modal.backdrop}>
      <div
        ref={panelRef}
        class="sidepanel"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={modal.onKeyDown}
      >
        <header class="sidepanel-header">
          <h2 id={titleId} class="sidepanel-title">
            {title}
          </h2>
          <CloseButton buttonRef={closeRef} label={closeLabel} onClose={onClose} />
        </header>
        <div class="sidepanel-body">{children}</div>
      </div>
    </div>
  );
}
