// The changes a document list asks about before it makes them: deleting a row, converting it, deriving a
// credit note from it. One is pending at a time; its dialog's words and what confirming does are here.

import { errorText } from '../data/invoke';
import { toast } from '../widgets/toast';
import type { ConversionId, DocumentKind } from './kinds';
import { conversionVariant, CREDIT_NOTE_FROM_INVOICE } from './model';
import { deleteDocument, deriveDocument, type DocumentRow } from './queries';
import type { DocumentsTexts } from './texts';

export type Confirmation =
  | { kind: 'delete'; row: DocumentRow }
  /** The number is the one proposed when the dialog opened. */
  | { kind: 'conversion'; row: DocumentRow; conversion: ConversionId; number: string }
  | { kind: 'creditNote'; row: DocumentRow; number: string };

export interface ConfirmationWords {
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string;
  danger: boolean;
}

export function confirmationWords(
  confirmation: Confirmation,
  kind: DocumentKind,
  texts: DocumentsTexts,
): ConfirmationWords {
  switch (confirmation.kind) {
    case 'delete': {
      const words = texts.kinds[kind.code];
      return {
        title: words.deleteTitle,
        message: words.deleteMessage(confirmation.row.number),
        confirmLabel: words.deleteConfirm,
        cancelLabel: words.deleteCancel,
        danger: true,
      };
    }
    case 'conversion': {
      const words = texts.conversions[confirmation.conversion];
      return {
        title: words.dialogTitle,
        message: words.message(confirmation.number),
        confirmLabel: words.confirmLabel,
        cancelLabel: words.cancelLabel,
        danger: false,
      };
    }
    case 'creditNote':
      return {
        title: texts.creditNote.title,
        message: texts.creditNote.message(confirmation.number),
        confirmLabel: texts.creditNote.confirm,
        cancelLabel: texts.creditNote.cancel,
        danger: false,
      };
  }
}

/**
 * Makes the confirmed change and says how it went; the list reloads after a success. A conversion's
 * title is worded in the language of this moment.
 */
export async function carryOut(
  confirmation: Confirmation,
  kind: DocumentKind,
  texts: DocumentsTexts,
  reload: () => Promise<void>,
): Promise<void> {
  const { row } = confirmation;
  switch (confirmation.kind) {
    case 'delete': {
      const words = texts.kinds[kind.code];
      try {
        await deleteDocument({ id: row.id, type: kind.code, convertedFromId: row.convertedFromId || null });
        if (words.deleted !== '') toast.success(words.deleted);
        await reload();
      } catch (failure) {
        console.error(words.deleteFailedLog, failure);
        toast.error(words.deleteFailed(errorText(failure)));
      }
      return;
    }
    case 'conversion': {
      const { conversion, number } = confirmation;
      const words = texts.conversions[conversion];
      await derive(
        row,
        conversionVariant(conversion, words.targetWord),
        number,
        words.success(number),
        texts,
        reload,
      );
      return;
    }
    case 'creditNote':
      await derive(
        row,
        CREDIT_NOTE_FROM_INVOICE,
        confirmation.number,
        texts.creditNote.created(confirmation.number),
        texts,
        reload,
      );
  }
}

async function derive(
  row: DocumentRow,
  variant: Parameters<typeof deriveDocument>[1],
  number: string,
  success: string,
  texts: DocumentsTexts,
  reload: () => Promise<void>,
) {
  try {
    await deriveDocument(row.id, variant, number);
    toast.success(success);
    await reload();
  } catch (failure) {
    toast.error(texts.failed(errorText(failure)));
  }
}
