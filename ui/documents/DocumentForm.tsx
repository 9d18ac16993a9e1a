// The creation and edit form of a document: the header fields its kind shows, the lines, the notes and
// the totals. It takes scans while it is open when its kind does, and watches prices when its kind does.
// Saving is one transaction; a refusal shows in the banner and the form keeps everything typed.

import { ArrowLeft } from 'lucide-preact';
import type { JSX } from 'preact';
import { useMemo, useState } from 'preact/hooks';

import { commission, formatMoney, fromCentimes, lineAmount, vatGroups } from '../common/money';
import type { Columns } from '../data/tracked';
import { useLanguage } from '../i18n/language';
import { instrumentsDisagree } from '../payments/model';
import { CloseButton } from '../widgets/CloseButton';
import type { SelectOption } from '../widgets/SearchableSelect';
import { HeaderFields } from './HeaderFields';
import type { DocumentKind } from './kinds';
import { LinesEditor } from './LinesEditor';
import { linesTotals } from './model';
import { saveDocument } from './queries';
import { DOCUMENT_TEXTS, type DocumentsTexts } from './texts';
import { type DraftHeader, type Lookups, typedRate, useDraft } from './useDraft';
import { usePriceWatch, useScansIntoLines } from './useLineFeeds';

export interface FormDates {
  issueDate: string;
  dueDate: string;
}

export interface DocumentFormProps {
  kind: DocumentKind;
  /** The document to edit, or null for a new one. */
  editingId: string | null;
  workspaceId: string;
  /** The dates the form starts with (the screen keeps them from one form to the next). */
  dates: FormDates;
  onDatesChange: (dates: FormDates) => void;
  onSaved: () => void;
  onClose: () => void;
}

/**
 * The kind's own header columns: the driver's name and plate are copied at each save (a driver deleted
 * since keeps its id alone), the representative with the rate and the commission it makes.
 */
function extraColumns(kind: DocumentKind, header: DraftHeader, lookups: Lookups, subtotal: number) {
  const hasDriver = kind.fields.includes('driver');
  const hasRepresentative = kind.fields.includes('representative');
  if (!hasDriver && !hasRepresentative) return undefined;
  const driver = lookups.drivers.find((candidate) => candidate.id === header.driverId);
  const rate = typedRate(header.rateText);
  const driverColumns: Columns = hasDriver
    ? {
        livreur_id: header.driverId === '' ? null : header.driverId,
        livreur_name: driver?.name ?? null,
        livreur_plate: driver === undefined ? null : driver.licensePlate || null,
      }
    : {};
  const salesColumns: Columns = hasRepresentative
    ? {
        commercial_id: header.commercialId === '' ? null : header.commercialId,
        commission_rate: rate,
        commission_amount: fromCentimes(commission(subtotal, rate)),
      }
    : {};
  return { ...driverColumns, ...salesColumns };
}

export function DocumentForm(props: DocumentFormProps): JSX.Element {
  const { kind } = props;
  const { lang } = useLanguage();
  const texts = DOCUMENT_TEXTS[lang];
  const words = texts.kinds[kind.code];
  const editing = props.editingId !== null;
  const { issueDate, dueDate } = props.dates;
  const setDates = (change: Partial<FormDates>) => props.onDatesChange({ ...props.dates, ...change });

  const draft = useDraft({
    kind,
    editingId: props.editingId,
    workspaceId: props.workspaceId,
    onDates: props.onDatesChange,
    issueDate,
  });
  const { header, lines, lookups } = draft;
  useScansIntoLines(kind.takesScans, draft.setLines, texts);
  const anomalies = usePriceWatch(kind.priceWatch, lines, header.clientId);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);

  const totals = linesTotals(lines);

  // "items" lines search designations only; "articles" lines find a product by its SKU too.
  const productOptions = useMemo<SelectOption[]>(
    () =>
      lookups.catalogue.map((product) => ({
        value: product.id,
        label: product.designation,
        secondaryLabel: kind.lines === 'articles' ? product.sku : undefined,
      })),
    [lookups.catalogue, kind.lines],
  );

  const submit = async () => {
    if (saving) return;
    setSaving(true);
    setBanner('');
    const outcome = await saveDocument(
      {
        type: kind.code,
        number: header.number.trim(),
        clientId: header.clientId,
        issueDate,
        dueDate,
        notes: header.notes,
        lines,
        extraColumns: extraColumns(kind, header, lookups, totals.subtotal),
      },
      props.editingId,
    );
    setSaving(false);
    if (outcome.ok) props.onSaved();
    else setBanner(outcome.error);
  };

  return (
    <form
      class={`doc-form ${kind.screen}-form`}
      data-form={kind.screen}
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <header class="doc-form-header">
        <div>
          <h2 class="doc-form-title">{words.formTitle(editing)}</h2>
          {words.formSubtitle !== '' && <p class="doc-form-subtitle">{words.formSubtitle}</p>}
        </div>
        {words.backLabel !== '' ? (
          <button type="button" class="widget-button" data-action="back" onClick={props.onClose}>
            <ArrowLeft size={15} aria-hidden="true" />
            {words.backLabel.replace(/^← /, '')}
          </button>
        ) : (
          <CloseButton label={texts.closeLabel} onClose={props.onClose} />
        )}
      </header>
      {banner !== '' && (
        <p class="doc-banner" role="alert">
          {banner}
        </p>
      )}
      <HeaderFields
        kind={kind}
        texts={texts}
        lookups={lookups}
        header={header}
        onChange={draft.change}
        dates={props.dates}
        onDates={setDates}
      />

      <LinesEditor
        lines={lines}
        onChange={draft.setLines}
        catalogue={lookups.catalogue}
        productOptions={productOptions}
        anomalies={anomalies}
        words={words}
        texts={texts}
        layout={kind.lines}
      />

      <div class="doc-form-bottom">
        <label class="doc-field doc-notes">
          <span>{words.notesLabel}</span>
          <textarea
            class="doc-input"
            rows={3}
            data-field="notes"
            placeholder={words.notesPlaceholder}
            value={header.notes}
            onInput={(event) => draft.change({ notes: event.currentTarget.value })}
          />
        </label>
        <FormTotals kind={kind} texts={texts} header={header} lines={lines} />
      </div>

      {instrumentsDisagree(draft.instruments, totals.total) && (
        <p class="doc-banner is-warning" role="status" data-note="instruments">
          {texts.instrumentsDisagree(formatMoney(draft.instruments?.sum ?? 0), formatMoney(totals.total))}
        </p>
      )}

      <div class="doc-form-actions">
        <button type="button" class="widget-button" onClick={props.onClose}>
          {words.cancelLabel}
        </button>
        <button
          type="submit"
          class="widget-button widget-button-primary"
          data-action="save"
          disabled={saving}
        >
          {words.submitLabel(editing)}
        </button>
      </div>
    </form>
  );
}

/** The totals of the lines as they are typed: subtotal, VAT by rate, the commission, the total. */
function FormTotals({
  kind,
  texts,
  header,
  lines,
}: {
  kind: DocumentKind;
  texts: DocumentsTexts;
  header: DraftHeader;
  lines: Parameters<typeof linesTotals>[0];
}) {
  const words = texts.kinds[kind.code];
  const totals = linesTotals(lines);
  const vat = vatGroups(lines.map((line) => ({ amount: lineAmount(line), vatRate: line.vatRate })));
  const showsCommission = kind.fields.includes('representative') && header.commercialId !== '';
  return (
    <dl class="doc-totals" aria-label={words.totalLabel}>
      <div>
        <dt>{words.subtotalLabel}</dt>
        <dd data-total="subtotal">{formatMoney(totals.subtotal)}</dd>
      </div>
      {vat.map((group) => (
        <div key={group.rate}>
          <dt>{words.vatLabel(group.rate)}</dt>
          <dd data-total="tax" data-vat-rate={group.rate}>
            {formatMoney(group.vat)}
          </dd>
        </div>
      ))}
      {showsCommission && (
        <div>
          <dt>{texts.expectedCommission}</dt>
          <dd data-total="commission">
            {formatMoney(commission(totals.subtotal, typedRate(header.rateText)))}
          </dd>
        </div>
      )}
      <div class="doc-grand-total">
        <dt>{words.totalLabel}</dt>
        <dd data-total="total">{formatMoney(totals.total)}</dd>
      </div>
    </dl>
  );
}
