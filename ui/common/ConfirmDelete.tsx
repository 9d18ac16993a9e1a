// The confirmation in front of a deletion, bound to the screen's deletion state: open while a row waits
// for the user's answer, naming that row in the screen's own words.

import type { JSX } from 'preact';

import { ConfirmDialog } from '../widgets/ConfirmDialog';
import type { RowDeletion } from './useRowDeletion';

export interface ConfirmDeleteProps<Row> {
  deletion: RowDeletion<Row>;
  title: string;
  /** The question about `row`. */
  message: (row: Row) => string;
  confirmLabel: string;
  cancelLabel: string;
}

export function ConfirmDelete<Row>({ deletion, ...texts }: ConfirmDeleteProps<Row>): JSX.Element {
  const row = deletion.pending;
  return (
    <ConfirmDialog
      open={row !== null}
      title={texts.title}
      message={row === null ? '' : texts.message(row)}
      confirmLabel={texts.confirmLabel}
      cancelLabel={texts.cancelLabel}
      danger
      onConfirm={() => void deletion.confirm()}
      onCancel={deletion.cancel}
    />
  );
}
