// The cross that closes a form, a panel or a preview: an icon button whose name is its label, for screen
// readers and as its tooltip.

import './widgets.css';

import { X } from 'lucide-preact';
import type { JSX, Ref } from 'preact';

export interface CloseButtonProps {
  label: string;
  onClose: () => void;
  /** For a layer that puts the focus on its close button when it opens. */
  buttonRef?: Ref<HTMLButtonElement>;
}

export function CloseButton({ label, onClose, buttonRef }: CloseButtonProps): JSX.Element {
  return (
    <button
      ref={buttonRef}
      type="button"
      class="widget-icon-button"
      aria-label={label}
      title={label}
      onClick={onClose}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
}
