// The screen of one kind of document, read from its descriptor: the list (newest first, searched and
// counted in the database, only the rows in view read and drawn), the row menu, the form, the delete and
// credit-note dialogs, and the way a document is looked at (the A4 sheet, or the side panel).

import './documents.css';

import type { JSX } from 'preact';
import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';

import { EMPTY_IDENTITY, loadPrintIdentity, type WorkspaceIdentity } from '../company/identity';
import { ListScreenFrame } from '../common/ListScreenFrame';
import { formatAmount } from '../common/money';
import { useWindowedList, type WindowedSource } from '../common/useWindowedList';
import type { HighlightRequest } from '../common/VirtualTable';
import { errorText } from '../data/invoke';
import { cloudBaseUrl, openExternally } from '../data/opener';
import { businessDate, businessDateInDays } from '../data/time';
import { useLanguage } from '../i18n/language';
import { useSectionIntent } from '../shell/intents';
import type { SectionInputs } from '../shell/SectionOutlet';
import { DocumentSheet } from '../sheet/DocumentSheet';
import { SheetPreview } from '../sheet/SheetPreview';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { RowActionsMenu, type RowAction } from '../widgets/RowActionsMenu';
import { toast } from '../widgets/toast';
import { CreditNotePanel } from './CreditNotePanel';
import {
  type ConversionEntry,
  CREDIT_NOTE_DESCRIPTOR,
  DELIVERY_NOTE_DESCRIPTOR,
  type DocumentDescriptor,
  INVOICE_DESCRIPTOR,
  PRO_FORMA_DESCRIPTOR,
  QUOTE_DESCRIPTOR,
} from './descriptors';
import { DocumentForm, type FormDates } from './DocumentForm';
import { invoiceMailDraft, invoiceOnlineUrl, invoicePdfUrl } from './links';
import {
  CREDIT_NOTE_FROM_INVOICE,
  creditNoteAllowed,
  nextInvoiceStatus,
  stillOpen,
  type StoredLine,
} from './model';
import {
  countDocuments,
  deleteDocument,
  deriveDocument,
  documentPosition,
  type DocumentRow,
  listDocuments,
  type ListQuery,
  loadLines,
  proposeNumber,
  setStatus,
} from './queries';
import { DOCUMENT_TYPES } from './types';

/** The documents of one list query, as the windowed table reads them. */
function documentSource(query: Omit<ListQuery, 'filter'>): WindowedSource<DocumentRow> {
  return {
    count: (filter) => countDocuments({ ...query, filter }),
    page: (filter, offset, limit) => listDocuments({ ...query, filter }, offset, limit),
  };
}

type FormState = { editingId: string | null } | null;

interface Viewed {
  row: DocumentRow;
  lines: readonly StoredLine[];
}

export function InvoicesSection(inputs: SectionInputs): JSX.Element {
  return <DocumentsSection descriptor={INVOICE_DESCRIPTOR} inputs={inputs} />;
}

export function CreditNotesSection(inputs: SectionInputs): JSX.Element {
  return <DocumentsSection descriptor={CREDIT_NOTE_DESCRIPTOR} inputs={inputs} />;
}

export function QuotesSection(inputs: SectionInputs): JSX.Element {
  return <DocumentsSection descriptor={QUOTE_DESCRIPTOR} inputs={inputs} />;
}

export function ProFormaSection(inputs: SectionInputs): JSX.Element {
  return <DocumentsSection descriptor={PRO_FORMA_DESCRIPTOR} inputs={inputs} />;
}

export function DeliveryNotesSection(inputs: SectionInputs): JSX.Element {
  return <DocumentsSection descriptor={DELIVERY_NOTE_DESCRIPTOR} inputs={inputs} />;
}

function DocumentsSection({ descriptor, inputs }: { descriptor: DocumentDescriptor; inputs: SectionInputs }) {
  const { lang, t } = useLanguage();
  const texts = descriptor.texts(lang, t);
  const fr = lang === 'fr';
  const [filter, setFilter] = useState('');
  const source = useMemo(
    () => documentSource({ type: descriptor.type, searchDriver: descriptor.driverColumn }),
    [descriptor.type, descriptor.driverColumn],
  );
  const list = useWindowedList(source, filter, 'Failed to load documents:');
  const [form, setForm] = useState<FormState>(null);
  const [dates, setDates] = useState<FormDates>(() => ({
    issueDate: businessDate(),
    dueDate: businessDateInDays(DOCUMENT_TYPES[descriptor.type].dueInDays),
  }));
  const [deleting, setDeleting] = useState<DocumentRow | null>(null);
  const [crediting, setCrediting] = useState<{ row: DocumentRow; number: string } | null>(null);
  const [converting, setConverting] = useState<{
    row: DocumentRow;
    conversion: ConversionEntry;
    number: string;
  } | null>(null);
  const [viewed, setViewed] = useState<Viewed | null>(null);
  const [identity, setIdentity] = useState<WorkspaceIdentity>(EMPTY_IDENTITY);
  const [highlight, setHighlight] = useState<HighlightRequest | null>(null);

  // The issuer printed on the sheets, read once per visit of the screen.
  useEffect(() => {
    if (descriptor.sheet === null) return;
    loadPrintIdentity(inputs.workspaceId).then(setIdentity, (failure: unknown) =>
      console.error('Failed to load the workspace identity:', failure),
    );
  }, [descriptor.sheet, inputs.workspaceId]);

  const openCreation = useCallback(() => setForm({ editingId: null }), []);

  // Arrival with the request to open the creation form, or with a document to show.
  // Each request counts, also the same number asked for again while the list is open.
  const [highlightRequest, setHighlightRequest] = useState<{ number: string; request: number } | null>(null);
  useSectionIntent(inputs, (intent) => {
    if (intent.kind === 'createDocument') openCreation();
    if (intent.kind === 'highlightDocument') {
      setHighlightRequest((previous) => ({
        number: intent.documentNumber,
        request: (previous?.request ?? 0) + 1,
      }));
    }
  });

  // A document to show: the table scrolls to its place in the list and marks it for a while.
  useEffect(() => {
    if (highlightRequest === null || form !== null) return;
    let live = true;
    documentPosition({ type: descriptor.type, filter }, highlightRequest.number).then(
      (position) => {
        if (live && position !== null) setHighlight({ index: position, request: highlightRequest.request });
      },
      (failure: unknown) => console.error('Failed to find the document in the list:', failure),
    );
    return () => {
      live = false;
    };
    // The highlight is looked for once per request.
  }, [highlightRequest]);

  const closeForm = () => setForm(null);

  const view = async (row: DocumentRow) => {
    const lines = await loadLines(row.id).catch((failure: unknown) => {
      console.error('Failed to load the document lines:', failure);
      return viewed?.lines ?? [];
    });
    setViewed({ row, lines });
  };

  const openCloud = async (row: DocumentRow, address: (base: string) => string, failureLog: string) => {
    try {
      await openExternally(address(await cloudBaseUrl()));
    } catch (failure) {
      console.error(failureLog, failure);
    }
  };

  const sendToClient = async (row: DocumentRow) => {
    if (row.clientEmail.trim() === '') {
      toast.error(
        fr
          ? `Le client de la facture ${row.number} n'a pas d'adresse e-mail.`
          : `The client of invoice ${row.number} has no e-mail address.`,
      );
      return;
    }
    const online = await cloudBaseUrl()
      .then((base) => invoiceOnlineUrl(base, row.id, inputs.workspaceId))
      .catch(() => null);
    try {
      await openExternally(invoiceMailDraft(row.clientEmail, row.number, online, lang));
      toast.success(
        fr
          ? `Brouillon d'e-mail ouvert pour la facture ${row.number} (${row.clientEmail}).`
          : `Mail draft opened for invoice ${row.number} (${row.clientEmail}).`,
      );
    } catch (failure) {
      toast.error(`Error: ${errorText(failure)}`);
    }
  };

  const cycleStatus = async (row: DocumentRow) => {
    const status = nextInvoiceStatus(row.status);
    try {
      await setStatus(row.id, status);
      toast.success(fr ? `Statut changé: ${status}` : `Status updated: ${status}`);
      await list.reload();
    } catch (failure) {
      console.error('Failed to update status', failure);
      toast.error('Failed to update status');
    }
  };

  const askCreditNote = async (row: DocumentRow) => {
    const number = await proposeNumber('AVOIR').catch((failure: unknown) => {
      console.error('Failed to propose a number:', failure);
      return '';
    });
    setCrediting({ row, number });
  };

  // The number is proposed when the dialog opens; the title is worded in the language of that moment.
  const askConversion = async (row: DocumentRow, conversion: ConversionEntry) => {
    const number = await proposeNumber(conversion.variant(lang).target).catch((failure: unknown) => {
      console.error('Failed to propose a number:', failure);
      return '';
    });
    setConverting({ row, conversion, number });
  };

  const convert = async () => {
    if (converting === null) return;
    const { row, conversion, number } = converting;
    setConverting(null);
    try {
      await deriveDocument(row.id, conversion.variant(lang), number);
      toast.success(conversion.texts(lang).success(number));
      await list.reload();
    } catch (failure) {
      toast.error(`Error: ${errorText(failure)}`);
    }
  };

  const createCreditNote = async () => {
    if (crediting === null) return;
    const { row, number } = crediting;
    setCrediting(null);
    try {
      await deriveDocument(row.id, CREDIT_NOTE_FROM_INVOICE, number);
      toast.success(
        fr
          ? `Avoir créé avec succès ! Numéro : ${number}`
          : `Credit note successfully created ! Number: ${number}`,
      );
      await list.reload();
    } catch (failure) {
      toast.error(`Error: ${errorText(failure)}`);
    }
  };

  const confirmDelete = async () => {
    if (deleting === null) return;
    const row = deleting;
    setDeleting(null);
    try {
      await deleteDocument({
        id: row.id,
        type: descriptor.type,
        convertedFromId: row.convertedFromId || null,
      });
      if (texts.deleted !== '') toast.success(texts.deleted);
      await list.reload();
    } catch (failure) {
      console.error(texts.deleteFailedLog, failure);
      toast.error(texts.deleteFailed(errorText(failure)));
    }
  };

  const menu = (row: DocumentRow): RowAction[] => {
    // A converted document can still be looked at and deleted, no longer converted or edited.
    const open = descriptor.conversions.length === 0 || stillOpen(row.status);
    const edit = {
      label: t.editLabel || 'Modifier',
      inert: !open,
      onSelect: () => setForm({ editingId: row.id }),
    };
    const remove = { label: t.deleteLabel || 'Supprimer', danger: true, onSelect: () => setDeleting(row) };
    const look = { label: t.viewDocument || 'Voir le document', onSelect: () => void view(row) };
    const conversions = descriptor.conversions.map((conversion) => ({
      label: conversion.texts(lang).menuLabel,
      inert: !open,
      onSelect: () => void askConversion(row, conversion),
    }));
    if (descriptor.type !== 'FACTURE') return [look, ...conversions, edit, remove];
    const ws = inputs.workspaceId;
    return [
      look,
      {
        label: t.viewOnline,
        onSelect: () =>
          void openCloud(row, (base) => invoiceOnlineUrl(base, row.id, ws), 'Failed to open URL'),
      },
      {
        label: fr ? 'Créer un Avoir' : 'Create Credit Note',
        inert: !creditNoteAllowed(row.status),
        onSelect: () => void askCreditNote(row),
      },
      edit,
      {
        label: t.downloadPdf,
        onSelect: () =>
          void openCloud(row, (base) => invoicePdfUrl(base, row.id, ws), 'Failed to open PDF URL'),
      },
      { label: t.sendToClient, onSelect: () => void sendToClient(row) },
      { label: t.changeStatus, onSelect: () => void cycleStatus(row) },
      remove,
    ];
  };

  const { columns } = texts;
  return (
    <ListScreenFrame
      screen={descriptor.screen}
      form={
        form === null ? null : (
          <DocumentForm
            key={form.editingId ?? 'new'}
            descriptor={descriptor}
            editingId={form.editingId}
            workspaceId={inputs.workspaceId}
            dates={dates}
            onDatesChange={setDates}
            onSaved={() => {
              closeForm();
              void list.reload();
            }}
            onClose={closeForm}
          />
        )
      }
      title={texts.title}
      subtitle={texts.subtitle}
      addLabel={texts.addLabel}
      addAction="add"
      onAdd={openCreation}
      filter={filter}
      filterPlaceholder={texts.searchPlaceholder}
      onFilter={setFilter}
      reloadLabel={texts.reloadLabel}
      loading={list.loading}
      onReload={() => void list.reload()}
      table={{
        rowCount: list.rowCount,
        rowAt: list.rowAt,
        onRangeChange: list.onRangeChange,
        highlight,
        columns: descriptor.driverColumn
          ? [
              { header: columns.number, width: '16%' },
              { header: columns.client, width: '20%' },
              { header: columns.issueDate, width: '13%' },
              { header: columns.driver ?? '', width: '17%' },
              { header: columns.amount, width: '13%', numeric: true },
              { header: columns.status, width: '13%' },
              { header: columns.actions, width: '8%' },
            ]
          : [
              { header: columns.number, width: '21%' },
              { header: columns.client, width: '25%' },
              { header: columns.issueDate, width: '14%' },
              { header: columns.amount, width: '16%', numeric: true },
              { header: columns.status, width: '14%' },
              { header: columns.actions, width: '10%' },
            ],
        rowKey: (row) => row.id,
        rowAttributes: (row) => ({ 'data-document': row.number, id: `invoice-row-${row.number}` }),
        onActivate: (row) => void view(row),
        renderCells: (row) => (
          <>
            <td class="doc-number-cell">
              {descriptor.typeBeforeNumber ? `${row.documentType || 'Facture'} ${row.number}` : row.number}
            </td>
            <td>{row.clientName || texts.unknownClient}</td>
            <td>{row.issueDate}</td>
            {descriptor.driverColumn && (
              <td>
                {row.driverName === '' ? (
                  <span class="ui-tone-muted">{texts.notAssigned}</span>
                ) : (
                  <div class="ui-cell-stack" data-driver={row.driverName}>
                    <span>{row.driverName}</span>
                    {row.driverPlate !== '' && <span class="ui-secondary">{row.driverPlate}</span>}
                  </div>
                )}
              </td>
            )}
            <td class="is-numeric">{formatAmount(row.total)}</td>
            <td>
              <span class={`doc-badge is-${descriptor.badgeTone(row.status)}`}>{row.status}</span>
            </td>
            <td>
              <RowActionsMenu items={menu(row)} label={columns.actions} />
            </td>
          </>
        ),
      }}
      emptyText={texts.empty}
    >
      <ConfirmDialog
        open={deleting !== null}
        title={texts.deleteTitle}
        message={deleting === null ? '' : texts.deleteMessage(deleting.number)}
        confirmLabel={texts.deleteConfirm}
        cancelLabel={texts.deleteCancel}
        danger
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleting(null)}
      />
      <ConfirmDialog
        open={converting !== null}
        title={converting?.conversion.texts(lang).dialogTitle ?? ''}
        message={converting === null ? '' : converting.conversion.texts(lang).message(converting.number)}
        confirmLabel={converting?.conversion.texts(lang).confirmLabel ?? ''}
        cancelLabel={converting?.conversion.texts(lang).cancelLabel ?? ''}
        onConfirm={() => void convert()}
        onCancel={() => setConverting(null)}
      />
      <ConfirmDialog
        open={crediting !== null}
        title={fr ? 'Créer un Avoir' : 'Create Credit Note'}
        message={
          crediting === null
            ? ''
            : fr
              ? `Êtes-vous sûr de vouloir créer un avoir (${crediting.number}) pour cette facture ?`
              : `Are you sure you want to create a credit note (${crediting.number}) for this invoice?`
        }
        confirmLabel={fr ? "Créer L'avoir" : 'Create Credit Note'}
        cancelLabel={fr ? 'Annuler' : 'Cancel'}
        onConfirm={() => void createCreditNote()}
        onCancel={() => setCrediting(null)}
      />
      {viewed !== null && descriptor.sheet !== null && (
        <SheetPreview
          title={descriptor.sheet.previewTitle[lang]}
          number={viewed.row.number}
          printLabel={fr ? 'Imprimer / PDF' : 'Print / PDF'}
          closeLabel={t.closeLabel}
          onClose={() => setViewed(null)}
        >
          <DocumentSheet
            document={viewed.row}
            lines={viewed.lines}
            identity={identity}
            variant={descriptor.sheet}
            lang={lang}
          />
        </SheetPreview>
      )}
      {descriptor.sheet === null && (
        <CreditNotePanel viewed={viewed} onClose={() => setViewed(null)} closeLabel={t.closeLabel} />
      )}
    </ListScreenFrame>
  );
}
