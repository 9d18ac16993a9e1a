// ConfirmDialog: a modal question with a cancel and a confirm button; the backdrop, Escape and the cancel
// button all cancel, and the focus starts on the cancel button.

import './widgets.css';

import { useId, useRef } from 'preact/hooks';

import { useModal } from './useModal';

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string;
  /** Draws the confirm button as a destructive action. */
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel,
  cancelLabel,
  danger = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const messageId = useId();
  const modal = useModal(open, dialogRef, cancelRef, onCancel);

  if (!open) return null;
  return (
    <div class="widget-backdrop dialog-backdrop" {...modal.backdrop}>
      <div
        ref={dialogRef}
        class="dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={messageId}
        onKeyDown={modal.onKeyDown}
      >
        <h2 id={titleId} class="dialog-title">
          {title}
        </h2>
        <p id={messageId} class="dialog-message">
          {message}
        </p>
        <div class="dialog-actions">
          <button ref={cancelRef} type="button" class="widget-button" onClick={onCancel}>
            {cancelLabel}
          </button>
          <button
            type="button"
            class={danger ? 'widget-button widget-button-danger' : 'widget-button widget-button-primary'}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
