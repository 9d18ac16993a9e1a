// The screen of one kind of document, read from its entry in the table of kinds: the list (newest first,
// searched and counted in the database, only the rows in view read and drawn), the row menu, the form,
// the dialog that asks before a change, and the way a document is looked at.

import './documents.css';

import type { JSX } from 'preact';
import { useCallback, useMemo, useState } from 'preact/hooks';

import { ListScreenFrame, windowedTable } from '../common/ListScreenFrame';
import { useWindowedList, type WindowedSource } from '../common/useWindowedList';
import { businessDate, businessDateInDays } from '../data/time';
import { useLanguage } from '../i18n/language';
import type { SectionInputs } from '../shell/SectionOutlet';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { carryOut, type Confirmation, confirmationWords } from './confirmations';
import { DocumentCells, documentColumns } from './documentTable';
import { DocumentForm, type FormDates } from './DocumentForm';
import { DocumentViewer, useViewedDocument } from './DocumentViewer';
import { DOCUMENT_KINDS, type DocumentKind, type DocumentTypeCode } from './kinds';
import { countDocuments, type DocumentRow, listDocuments, type ListQuery } from './queries';
import { type RowActionContext, rowMenu } from './rowActions';
import { DOCUMENT_TEXTS } from './texts';
import { useArrival } from './useArrival';

/** The documents of one list query, as the windowed table reads them. */
function documentSource(query: Omit<ListQuery, 'filter'>): WindowedSource<DocumentRow> {
  return {
    count: (filter) => countDocuments({ ...query, filter }),
    page: (filter, offset, limit) => listDocuments({ ...query, filter }, offset, limit),
  };
}

const section = (type: DocumentTypeCode) =>
  function KindSection(inputs: SectionInputs): JSX.Element {
    return <DocumentsSection kind={DOCUMENT_KINDS[type]} inputs={inputs} />;
  };

export const InvoicesSection = section('FACTURE');
export const CreditNotesSection = section('AVOIR');
export const QuotesSection = section('DEVIS');
export const ProFormaSection = section('PROFORMA');
export const DeliveryNotesSection = section('BON_LIVRAISON');

/** The open form: a new document, or the one being edited. */
type FormState = { editingId: string | null } | null;

/** The form, and the dates the screen keeps from one form to the next. */
function useFormState(kind: DocumentKind) {
  const [form, setForm] = useState<FormState>(null);
  const [dates, setDates] = useState<FormDates>(() => ({
    issueDate: businessDate(),
    dueDate: businessDateInDays(kind.dueInDays),
  }));
  const openCreation = useCallback(() => setForm({ editingId: null }), []);
  return { form, setForm, dates, setDates, openCreation, close: () => setForm(null) };
}

function DocumentsSection({ kind, inputs }: { kind: DocumentKind; inputs: SectionInputs }) {
  const { lang } = useLanguage();
  const texts = DOCUMENT_TEXTS[lang];
  const words = texts.kinds[kind.code];
  const [filter, setFilter] = useState('');
  const source = useMemo(
    () => documentSource({ type: kind.code, searchDriver: kind.driverColumn }),
    [kind.code, kind.driverColumn],
  );
  const list = useWindowedList(source, filter, 'Failed to load documents:');
  const form = useFormState(kind);
  const highlight = useArrival(inputs, kind.code, filter, form.form !== null, form.openCreation);
  const viewer = useViewedDocument();
  const [pending, setPending] = useState<Confirmation | null>(null);

  const actions: RowActionContext = {
    kind,
    texts,
    workspaceId: inputs.workspaceId,
    view: (row) => void viewer.view(row),
    edit: (row) => form.setForm({ editingId: row.id }),
    ask: setPending,
    reload: list.reload,
  };
  const dialog = pending === null ? null : confirmationWords(pending, kind, texts);
  const confirm = () => {
    if (pending === null) return;
    setPending(null);
    void carryOut(pending, kind, texts, list.reload);
  };

  return (
    <ListScreenFrame
      screen={kind.screen}
      form={
        form.form === null ? null : (
          <DocumentForm
            key={form.form.editingId ?? 'new'}
            kind={kind}
            editingId={form.form.editingId}
            workspaceId={inputs.workspaceId}
            dates={form.dates}
            onDatesChange={form.setDates}
            onSaved={() => {
              form.close();
              void list.reload();
            }}
            onClose={form.close}
          />
        )
      }
      title={words.title}
      subtitle={words.subtitle}
      addLabel={words.addLabel}
      addAction="add"
      onAdd={form.openCreation}
      filter={filter}
      filterPlaceholder={words.searchPlaceholder}
      onFilter={setFilter}
      reloadLabel={words.reloadLabel}
      loading={list.loading}
      onReload={() => void list.reload()}
      table={{
        ...windowedTable(list),
        highlight,
        columns: documentColumns(kind, words),
        rowKey: (row) => row.id,
        rowAttributes: (row) => ({ 'data-document': row.number, id: `invoice-row-${row.number}` }),
        onActivate: (row) => void viewer.view(row),
        renderCells: (row) => (
          <DocumentCells row={row} kind={kind} words={words} menu={rowMenu(row, actions)} />
        ),
      }}
      emptyText={words.empty}
    >
      <ConfirmDialog
        open={dialog !== null}
        title={dialog?.title ?? ''}
        message={dialog?.message ?? ''}
        confirmLabel={dialog?.confirmLabel ?? ''}
        cancelLabel={dialog?.cancelLabel ?? ''}
        danger={dialog?.danger}
        onConfirm={confirm}
        onCancel={() => setPending(null)}
      />
      <DocumentViewer
        kind={kind}
        viewed={viewer.viewed}
        workspaceId={inputs.workspaceId}
        texts={texts}
        lang={lang}
        onClose={viewer.close}
      />
    </ListScreenFrame>
  );
}
