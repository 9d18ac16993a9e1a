// The row menu of a document list, as data: each entry is an id (also its `data-action`), the key of its
// label in the text table, when it may be chosen, and what it does. The kind's table lists the entries
// it shows, in order; `rowMenu` turns them into the menu of one row and runs the one chosen.

import { errorText } from '../data/invoke';
import { cloudBaseUrl, openExternally } from '../data/opener';
import type { RowAction } from '../widgets/RowActionsMenu';
import { toast } from '../widgets/toast';
import type { Confirmation } from './confirmations';
import type { ConversionId, DocumentKind, DocumentTypeCode, RowActionId } from './kinds';
import { invoiceMailDraft, invoiceOnlineUrl, invoicePdfUrl } from './links';
import { conversionVariant, creditNoteAllowed, nextInvoiceStatus, stillOpen } from './model';
import { type DocumentRow, proposeNumber, setStatus } from './queries';
import type { DocumentsTexts } from './texts';

/** What the entries act on: the screen around the list. */
export interface RowActionContext {
  kind: DocumentKind;
  texts: DocumentsTexts;
  workspaceId: string;
  view: (row: DocumentRow) => void;
  edit: (row: DocumentRow) => void;
  /** Opens the dialog that asks before the change. */
  ask: (confirmation: Confirmation) => void;
  reload: () => Promise<void>;
}

interface RowActionDefinition {
  id: RowActionId | ConversionId;
  label: (texts: DocumentsTexts) => string;
  danger?: boolean;
  /** Whether the row allows the entry; shown dimmed when it does not. */
  enabled?: (row: DocumentRow, kind: DocumentKind) => boolean;
  perform: (row: DocumentRow, context: RowActionContext) => void | Promise<void>;
}

/** A converted document can still be looked at and deleted, no longer converted or edited. */
const open = (row: DocumentRow, kind: DocumentKind) => kind.conversions.length === 0 || stillOpen(row.status);

async function openCloudPage(address: (base: string) => string, failureLog: string) {
  try {
    await openExternally(address(await cloudBaseUrl()));
  } catch (failure) {
    console.error(failureLog, failure);
  }
}

/** A number proposed for a dialog, or '' when none can be read (the user may type one later). */
const proposed = (type: DocumentTypeCode) =>
  proposeNumber(type).catch((failure: unknown) => {
    console.error('Failed to propose a number:', failure);
    return '';
  });

async function sendToClient(row: DocumentRow, { texts, workspaceId }: RowActionContext) {
  if (row.clientEmail.trim() === '') {
    toast.error(texts.noEmail(row.number));
    return;
  }
  const online = await cloudBaseUrl()
    .then((base) => invoiceOnlineUrl(base, row.id, workspaceId))
    .catch(() => null);
  try {
    await openExternally(invoiceMailDraft(row.clientEmail, row.number, online, texts.mail));
    toast.success(texts.mailDraftOpened(row.number, row.clientEmail));
  } catch (failure) {
    toast.error(texts.failed(errorText(failure)));
  }
}

async function cycleStatus(row: DocumentRow, { texts, reload }: RowActionContext) {
  const status = nextInvoiceStatus(row.status);
  try {
    await setStatus(row.id, status);
    toast.success(texts.statusChanged(status));
    await reload();
  } catch (failure) {
    console.error('Failed to update status', failure);
    toast.error(texts.statusFailed);
  }
}

const ACTIONS: Readonly<Record<RowActionId, RowActionDefinition>> = {
  view: { id: 'view', label: (texts) => texts.actions.view, perform: (row, { view }) => view(row) },
  'view-online': {
    id: 'view-online',
    label: (texts) => texts.actions['view-online'],
    perform: (row, { workspaceId }) =>
      openCloudPage((base) => invoiceOnlineUrl(base, row.id, workspaceId), 'Failed to open URL'),
  },
  'credit-note': {
    id: 'credit-note',
    label: (texts) => texts.actions['credit-note'],
    enabled: (row) => creditNoteAllowed(row.status),
    perform: async (row, { ask }) => ask({ kind: 'creditNote', row, number: await proposed('AVOIR') }),
  },
  edit: {
    id: 'edit',
    label: (texts) => texts.actions.edit,
    enabled: open,
    perform: (row, { edit }) => edit(row),
  },
  'download-pdf': {
    id: 'download-pdf',
    label: (texts) => texts.actions['download-pdf'],
    perform: (row, { workspaceId }) =>
      openCloudPage((base) => invoicePdfUrl(base, row.id, workspaceId), 'Failed to open PDF URL'),
  },
  send: { id: 'send', label: (texts) => texts.actions.send, perform: sendToClient },
  'change-status': {
    id: 'change-status',
    label: (texts) => texts.actions['change-status'],
    perform: cycleStatus,
  },
  delete: {
    id: 'delete',
    label: (texts) => texts.actions.delete,
    danger: true,
    perform: (row, { ask }) => ask({ kind: 'delete', row }),
  },
};

/** The entry of a conversion: the number is proposed when its dialog opens. */
const conversionAction = (id: ConversionId): RowActionDefinition => ({
  id,
  label: (texts) => texts.conversions[id].menuLabel,
  enabled: open,
  perform: async (row, { ask }) =>
    ask({ kind: 'conversion', row, conversion: id, number: await proposed(conversionVariant(id).target) }),
});

/** The menu of `row`: every entry of its kind, in its order, dimmed where the row does not allow it. */
export function rowMenu(row: DocumentRow, context: RowActionContext): RowAction[] {
  const { kind } = context;
  const definitions = kind.rowActions.flatMap((id) =>
    id === 'conversions' ? kind.conversions.map(conversionAction) : [ACTIONS[id]],
  );
  return definitions.map((definition) => ({
    id: definition.id,
    label: definition.label(context.texts),
    danger: definition.danger,
    inert: definition.enabled !== undefined && !definition.enabled(row, kind),
    onSelect: () => void run(definition, row, context),
  }));
}

/** The one way an entry runs: what it does, its failures in the console when it did not say them itself. */
async function run(definition: RowActionDefinition, row: DocumentRow, context: RowActionContext) {
  try {
    await definition.perform(row, context);
  } catch (failure) {
    console.error(`The row action "${definition.id}" failed:`, failure);
  }
}
