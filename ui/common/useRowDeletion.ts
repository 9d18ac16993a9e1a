// Deleting a row behind a confirmation: the row waiting for the user's answer, and what the answer does.
// A refused deletion is logged under the screen's own text and leaves the list as it is.

import { useState } from 'preact/hooks';

export interface RowDeletion<Row> {
  /** The row the confirmation asks about, or null when none is open. */
  pending: Row | null;
  ask: (row: Row) => void;
  cancel: () => void;
  confirm: () => Promise<void>;
}

export function useRowDeletion<Row>(
  remove: (row: Row) => Promise<unknown>,
  failureLog: string,
  onDeleted: () => Promise<void>,
): RowDeletion<Row> {
  const [pending, setPending] = useState<Row | null>(null);

  const confirm = async () => {
    const row = pending;
    setPending(null);
    if (row === null) return;
    try {
      await remove(row);
    } catch (failure) {
      console.error(failureLog, failure);
      return;
    }
    await onDeleted();
  };

  return { pending, ask: setPending, cancel: () => setPending(null), confirm };
}
