// The creation and edit form of a document: number, client, dates, (for invoices) driver, representative
// and commission, the lines, the notes and the totals. It loads its pickers when it opens, takes scans
// while it is open when its kind does, and watches prices when its kind does. Saving is one transaction;
// a refusal shows in the banner and the form keeps everything typed.

import { ArrowLeft, X } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useId, useMemo, useRef, useState } from 'preact/hooks';

import { commission, formatMoney, fromCentimes, lineAmount, vatGroups } from '../common/money';
import type { Columns } from '../data/tracked';
import { useLanguage } from '../i18n/language';
import { instrumentsDisagree, type InvoiceInstruments, loadInvoiceInstruments } from '../payments/model';
import { useScanTarget } from '../shell/scanTargets';
import { DatePicker } from '../widgets/DatePicker';
import { SearchableSelect, type SelectOption } from '../widgets/SearchableSelect';
import { toast } from '../widgets/toast';
import type { DocumentDescriptor, FormField } from './descriptors';
import { LinesEditor } from './LinesEditor';
import {
  blankLine,
  type CatalogueProduct,
  type DocumentLine,
  editLines,
  linesTotals,
  mergeScan,
  type PriceAnomaly,
} from './model';
import {
  checkPriceAnomaly,
  type ClientOption,
  type DriverOption,
  findProductBySku,
  loadCatalogue,
  loadClientOptions,
  loadDocumentForEdit,
  loadDriverOptions,
  loadRepresentativeOptions,
  proposeNumber,
  type RepresentativeOption,
  saveDocument,
} from './queries';
import { DOCUMENT_TYPES } from './types';

/** How long the lines rest before their prices are checked. */
export const PRICE_WATCH_DELAY_MS = 150;

export interface FormDates {
  issueDate: string;
  dueDate: string;
}

export interface DocumentFormProps {
  descriptor: DocumentDescriptor;
  /** The document to edit, or null for a new one. */
  editingId: string | null;
  workspaceId: string;
  /** The dates the form starts with (the screen keeps them from one form to the next). */
  dates: FormDates;
  onDatesChange: (dates: FormDates) => void;
  onSaved: () => void;
  onClose: () => void;
}

interface Lookups {
  clients: ClientOption[];
  catalogue: CatalogueProduct[];
  drivers: DriverOption[];
  representatives: RepresentativeOption[];
}

const NO_LOOKUPS: Lookups = { clients: [], catalogue: [], drivers: [], representatives: [] };

/** A rate fraction as the percentage the field shows: 0.05 → "5". */
const percentText = (rate: number | null) => (rate === null ? '0' : String(Number((rate * 100).toFixed(4))));

/** The rate field's text as a fraction; not a number counts as 0. */
function typedRate(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== '' ? value / 100 : 0;
}

export function DocumentForm(props: DocumentFormProps): JSX.Element {
  const { descriptor } = props;
  const { lang, t } = useLanguage();
  const texts = descriptor.texts(lang, t);
  const editing = props.editingId !== null;
  const fieldId = useId();
  const shows = (field: FormField) => descriptor.fields.includes(field);
  const hasDriver = shows('driver');
  const hasRepresentative = shows('representative');

  const [lookups, setLookups] = useState<Lookups>(NO_LOOKUPS);
  const [number, setNumber] = useState('');
  const [clientId, setClientId] = useState('');
  const [driverId, setDriverId] = useState('');
  const [commercialId, setCommercialId] = useState('');
  const [rateText, setRateText] = useState('0');
  const [notes, setNotes] = useState('');
  const [lines, setLines] = useState<DocumentLine[]>(() => [blankLine()]);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);
  const [anomalies, setAnomalies] = useState<ReadonlyMap<number, PriceAnomaly>>(new Map());
  const [instruments, setInstruments] = useState<InvoiceInstruments | null>(null);
  const { issueDate, dueDate } = props.dates;
  const setDates = (change: Partial<FormDates>) => props.onDatesChange({ ...props.dates, ...change });

  // Opening: the pickers, then either a proposed number or the edited document.
  useEffect(() => {
    let live = true;
    void (async () => {
      let loaded = NO_LOOKUPS;
      try {
        const [clients, catalogue, drivers, representatives] = await Promise.all([
          loadClientOptions(descriptor.placeholderClients),
          loadCatalogue(),
          hasDriver ? loadDriverOptions() : Promise.resolve([]),
          hasRepresentative ? loadRepresentativeOptions(props.workspaceId) : Promise.resolve([]),
        ]);
        loaded = { clients, catalogue, drivers, representatives };
        if (live) setLookups(loaded);
      } catch (failure) {
        console.error('Failed to load lookup data:', failure);
      }
      if (props.editingId === null) {
        const proposed = await proposeNumber(descriptor.type).catch((failure: unknown) => {
          console.error('Failed to propose a number:', failure);
          return '';
        });
        if (live) setNumber(proposed);
        return;
      }
      const document = await loadDocumentForEdit(props.editingId).catch((failure: unknown) => {
        console.error('Failed to load the document:', failure);
        return null;
      });
      if (!live || document === null) return;
      const { row } = document;
      setNumber(row.number);
      setClientId(row.clientId);
      setNotes(row.notes);
      setDriverId(row.driverId);
      setCommercialId(row.commercialId);
      setRateText(percentText(row.commissionRate));
      props.onDatesChange({ issueDate: row.issueDate, dueDate: row.dueDate || issueDate });
      setLines(editLines(document.lines, loaded.catalogue));
      if (DOCUMENT_TYPES[descriptor.type].paymentsFollowTotal) {
        loadInvoiceInstruments(props.editingId).then(
          (found) => live && setInstruments(found),
          (failure: unknown) => console.error("Failed to load the invoice's cheques and bills:", failure),
        );
      }
    })();
    return () => {
      live = false;
    };
    // The form opens once per document; later changes of the props do not reload it.
  }, []);

  // Scans land in the lines while the form is open: it claims them from the shell's routing.
  const langRef = useRef(lang);
  langRef.current = lang;
  useScanTarget((barcode) => {
    findProductBySku(barcode).then(
      (product) => {
        const fr = langRef.current === 'fr';
        if (product === null) {
          toast.error(fr ? `SKU introuvable: ${barcode}` : `SKU not found: ${barcode}`);
          return;
        }
        // Scans that come faster than a redraw each add to the lines the previous one left.
        setLines((current) => mergeScan(current, product));
        toast.success(
          fr ? `Produit ajouté: ${product.designation}` : `Added product: ${product.designation}`,
        );
      },
      (failure: unknown) => console.error('Failed to look up the scanned product:', failure),
    );
  }, descriptor.takesScans);

  // Prices are checked once the lines and the client have rested; a newer change wins.
  useEffect(() => {
    if (!descriptor.priceWatch) return;
    let live = true;
    const check = async () => {
      const found = new Map<number, PriceAnomaly>();
      for (const [index, line] of lines.entries()) {
        const price = line.unitPrice === '' ? 0 : line.unitPrice;
        if (line.sku === '' || price <= 0) continue;
        const anomaly = await checkPriceAnomaly(line.sku, clientId, price);
        if (anomaly.isAnomaly) found.set(index, anomaly);
      }
      if (live) setAnomalies(found);
    };
    const timer = window.setTimeout(() => void check(), PRICE_WATCH_DELAY_MS);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [lines, clientId, descriptor.priceWatch]);

  const totals = linesTotals(lines);
  const vat = vatGroups(lines.map((line) => ({ amount: lineAmount(line), vatRate: line.vatRate })));
  const rate = typedRate(rateText);
  const commissionAmount = commission(totals.subtotal, rate);

  const clientOptions = useMemo<SelectOption[]>(
    () => lookups.clients.map((client) => ({ value: client.id, label: client.name })),
    [lookups.clients],
  );
  // "items" lines search designations only; "articles" lines find a product by its SKU too.
  const productOptions = useMemo<SelectOption[]>(
    () =>
      lookups.catalogue.map((product) => ({
        value: product.id,
        label: product.designation,
        secondaryLabel: descriptor.lines === 'articles' ? product.sku : undefined,
      })),
    [lookups.catalogue, descriptor.lines],
  );
  const driverOptions = useMemo<SelectOption[]>(
    () =>
      lookups.drivers.map((driver) =>
        descriptor.driverPlateInLabel === true
          ? {
              value: driver.id,
              label: driver.licensePlate ? `${driver.name} (${driver.licensePlate})` : driver.name,
            }
          : { value: driver.id, label: driver.name, secondaryLabel: driver.licensePlate || undefined },
      ),
    [lookups.drivers, descriptor.driverPlateInLabel],
  );
  const representativeOptions = useMemo<SelectOption[]>(
    () => [
      { value: '', label: `-- ${t.none} --` },
      ...lookups.representatives.map((representative) => ({
        value: representative.id,
        label: representative.name,
        secondaryLabel: `${(representative.commissionRate * 100).toFixed(1)}%`,
      })),
    ],
    [lookups.representatives, t.none],
  );

  const chooseClient = (id: string) => {
    setClientId(id);
    if (!hasRepresentative) return;
    const client = lookups.clients.find((candidate) => candidate.id === id);
    setCommercialId(client?.commercialId ?? '');
    setRateText(percentText(client?.commercialId ? client.commissionRate : null));
  };
  const chooseRepresentative = (id: string) => {
    setCommercialId(id);
    const representative = lookups.representatives.find((candidate) => candidate.id === id);
    if (representative !== undefined) setRateText(percentText(representative.commissionRate));
  };

  // The driver's name and plate are copied at each save; a driver deleted since keeps its id alone.
  const extraColumns = (): Columns | undefined => {
    if (!hasDriver && !hasRepresentative) return undefined;
    const driver = lookups.drivers.find((candidate) => candidate.id === driverId);
    const driverColumns: Columns = hasDriver
      ? {
          livreur_id: driverId === '' ? null : driverId,
          livreur_name: driver?.name ?? null,
          livreur_plate: driver === undefined ? null : driver.licensePlate || null,
        }
      : {};
    const salesColumns: Columns = hasRepresentative
      ? {
          commercial_id: commercialId === '' ? null : commercialId,
          commission_rate: rate,
          commission_amount: fromCentimes(commissionAmount),
        }
      : {};
    return { ...driverColumns, ...salesColumns };
  };

  const submit = async () => {
    if (saving) return;
    setSaving(true);
    setBanner('');
    const outcome = await saveDocument(
      {
        type: descriptor.type,
        number: number.trim(),
        clientId,
        issueDate,
        dueDate,
        notes,
        lines,
        extraColumns: extraColumns(),
      },
      props.editingId,
    );
    setSaving(false);
    if (outcome.ok) props.onSaved();
    else setBanner(outcome.error);
  };

  const money = (centimes: number) => formatMoney(centimes);

  const field = (name: FormField): JSX.Element => {
    switch (name) {
      case 'number':
        return (
          <label class="doc-field" key={name}>
            <span>{texts.numberLabel}</span>
            <input
              class="doc-input"
              data-field="number"
              required
              value={number}
              onInput={(event) => setNumber(event.currentTarget.value)}
            />
          </label>
        );
      case 'client':
        return (
          <div class="doc-field" key={name}>
            <label for={`${fieldId}-client`}>{texts.clientLabel}</label>
            <SearchableSelect
              id={`${fieldId}-client`}
              options={clientOptions}
              value={clientId}
              onChange={chooseClient}
              placeholder={texts.clientPlaceholder}
            />
          </div>
        );
      case 'issueDate':
        return (
          <div class="doc-field" key={name}>
            <label for={`${fieldId}-issue`}>{texts.issueDateLabel}</label>
            <DatePicker
              id={`${fieldId}-issue`}
              value={issueDate}
              onChange={(value) => setDates({ issueDate: value })}
            />
          </div>
        );
      case 'dueDate':
        return (
          <div class="doc-field" key={name}>
            <label for={`${fieldId}-due`}>{texts.dueDateLabel}</label>
            <DatePicker
              id={`${fieldId}-due`}
              value={dueDate}
              onChange={(value) => setDates({ dueDate: value })}
            />
          </div>
        );
      case 'driver':
        return (
          <div class="doc-field" key={name}>
            <label for={`${fieldId}-driver`}>{texts.driverLabel ?? 'Driver (Livreur)'}</label>
            <SearchableSelect
              id={`${fieldId}-driver`}
              options={driverOptions}
              value={driverId}
              onChange={setDriverId}
              placeholder={texts.driverPlaceholder ?? 'Select Driver...'}
            />
          </div>
        );
      case 'representative':
        return (
          <div class="doc-field" key={name}>
            <label for={`${fieldId}-rep`}>{t.labelCommercial || 'Sales Representative'}</label>
            <SearchableSelect
              id={`${fieldId}-rep`}
              options={representativeOptions}
              value={commercialId}
              onChange={chooseRepresentative}
              placeholder={t.placeholderSelectCommercial}
            />
          </div>
        );
      case 'commissionRate':
        return (
          <label class="doc-field" key={name}>
            <span>{t.labelCommissionRatePercent || 'Commission Rate (%)'}</span>
            <input
              class="doc-input"
              type="number"
              min={0}
              max={100}
              step={0.1}
              data-field="commission-rate"
              value={rateText}
              onFocus={(event) => {
                if (typedRate(rateText) === 0) setRateText('');
                else event.currentTarget.select();
              }}
              onInput={(event) => setRateText(event.currentTarget.value)}
            />
          </label>
        );
    }
  };

  return (
    <form
      class={`doc-form ${descriptor.screen}-form`}
      data-form={descriptor.screen}
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <header class="doc-form-header">
        <div>
          <h2 class="doc-form-title">{texts.formTitle(editing)}</h2>
          {texts.formSubtitle !== '' && <p class="doc-form-subtitle">{texts.formSubtitle}</p>}
        </div>
        {texts.backLabel !== '' ? (
          <button type="button" class="widget-button" data-action="back" onClick={props.onClose}>
            <ArrowLeft size={15} aria-hidden="true" />
            {texts.backLabel.replace(/^← /, '')}
          </button>
        ) : (
          <button
            type="button"
            class="widget-icon-button"
            aria-label={t.closeLabel}
            title={t.closeLabel}
            onClick={props.onClose}
          >
            <X size={18} aria-hidden="true" />
          </button>
        )}
      </header>
      {banner !== '' && (
        <p class="doc-banner" role="alert">
          {banner}
        </p>
      )}
      <div class="doc-fields">{descriptor.fields.map(field)}</div>

      <LinesEditor
        lines={lines}
        onChange={setLines}
        catalogue={lookups.catalogue}
        productOptions={productOptions}
        anomalies={anomalies}
        texts={texts}
        lang={lang}
        layout={descriptor.lines}
      />

      <div class="doc-form-bottom">
        <label class="doc-field doc-notes">
          <span>{texts.notesLabel}</span>
          <textarea
            class="doc-input"
            rows={3}
            data-field="notes"
            placeholder={texts.notesPlaceholder}
            value={notes}
            onInput={(event) => setNotes(event.currentTarget.value)}
          />
        </label>
        <dl class="doc-totals" aria-label={texts.totalLabel}>
          <div>
            <dt>{texts.subtotalLabel}</dt>
            <dd data-total="subtotal">{money(totals.subtotal)}</dd>
          </div>
          {vat.map((group) => (
            <div key={group.rate}>
              <dt>{texts.vatLabel(group.rate)}</dt>
              <dd data-total="tax" data-vat-rate={group.rate}>
                {money(group.vat)}
              </dd>
            </div>
          ))}
          {hasRepresentative && commercialId !== '' && (
            <div>
              <dt>{`${t.labelCommissionExpected || 'Expected Commission'}:`}</dt>
              <dd data-total="commission">{money(commissionAmount)}</dd>
            </div>
          )}
          <div class="doc-grand-total">
            <dt>{texts.totalLabel}</dt>
            <dd data-total="total">{money(totals.total)}</dd>
          </div>
        </dl>
      </div>

      {instrumentsDisagree(instruments, totals.total) && (
        <p class="doc-banner is-warning" role="status" data-note="instruments">
          {lang === 'fr'
            ? `Les chèques et effets de cette facture (${money(instruments?.sum ?? 0)}) ne correspondent plus à son total (${money(totals.total)}) ; l'enregistrement ne les modifie pas.`
            : `This invoice's cheques and bills (${money(instruments?.sum ?? 0)}) no longer add up to its total (${money(totals.total)}); saving leaves them unchanged.`}
        </p>
      )}

      <div class="doc-form-actions">
        <button type="button" class="widget-button" onClick={props.onClose}>
          {texts.cancelLabel}
        </button>
        <button
          type="submit"
          class="widget-button widget-button-primary"
          data-action="save"
          disabled={saving}
        >
          {texts.submitLabel(editing)}
        </button>
      </div>
    </form>
  );
}
