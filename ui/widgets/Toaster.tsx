// Toaster: draws the notifications of the toast store, stacked at the bottom right; the shell mounts it once.

import './widgets.css';

import { CircleCheck, CircleExclamationPoint, Info, X } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';

import { type Toast, currentToasts, dismissToast, subscribeToasts } from './toast';

const ICONS = { success: CircleCheck, error: CircleExclamationPoint, info: Info } as const;

export interface ToasterProps {
  /** Accessible name of each close button. */
  closeLabel?: string;
}

export function Toaster({ closeLabel = 'Close' }: ToasterProps) {
  const [items, setItems] = useState<readonly Toast[]>(currentToasts);
  useEffect(() => subscribeToasts(setItems), []);

  return (
    <div class="toaster">
      {items.map((item) => {
        const Icon = ICONS[item.kind];
        const isError = item.kind === 'error';
        return (
          <div
            key={item.id}
            class={`toast toast-${item.kind}`}
            role={isError ? 'alert' : 'status'}
            aria-live={isError ? undefined : 'polite'}
            aria-atomic="true"
          >
            <Icon size={18} aria-hidden="true" class="toast-icon" />
            <span class="toast-text">{item.text}</span>
            <button
              type="button"
              class="toast-close"
              aria-label={closeLabel}
              title={closeLabel}
              onClick={() => dismissToast(item.id)}
            >
              <X size={14} aria-hidden="true" />
            </button>
          </div>
        );
      })}
    </div>
  );
}
