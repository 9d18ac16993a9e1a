// The lines of a document form: one row per line with its product picker, description, quantity, unit
// price, total and remove button, and the button that adds a blank line. A line whose price stands out
// carries a warning sign whose tooltip says why.

import { AlertTriangle, Plus, Trash2 } from 'lucide-preact';
import type { JSX } from 'preact';

import type { Language } from '../data/settings';
import { fromCentimes, lineAmount } from '../common/money';
import { SearchableSelect, type SelectOption } from '../widgets/SearchableSelect';
import type { DocumentTexts } from './descriptors';
import {
  blankLine,
  type CatalogueProduct,
  type DocumentLine,
  lineFromProduct,
  type PriceAnomaly,
} from './model';

export interface LinesEditorProps {
  lines: readonly DocumentLine[];
  /**
   * Takes each change as a function of the lines as they are then, so an edit that lands between a scan
   * and the next redraw does not undo the scan.
   */
  onChange: (change: (lines: DocumentLine[]) => DocumentLine[]) => void;
  catalogue: readonly CatalogueProduct[];
  productOptions: readonly SelectOption[];
  /** Warnings by line position. */
  anomalies: ReadonlyMap<number, PriceAnomaly>;
  texts: DocumentTexts;
  lang: Language;
  /** The descriptor's layout of the lines (see `DocumentDescriptor.lines`). */
  layout: 'articles' | 'items';
}

/** The tooltip of a price warning. */
export function anomalyText(anomaly: PriceAnomaly, lang: Language): string {
  const { deviationPercent: percent, referencePrice: price } = anomaly;
  if (anomaly.type === 'discount') {
    return lang === 'en'
      ? `Warning: High discount of ${percent}% (Base Price: ${price} MAD)`
      : `Attention: Remise élevée de ${percent}% (Prix Base: ${price} MAD)`;
  }
  return lang === 'en'
    ? `Warning: Deviation of ${percent}% (Client History: ${price} MAD)`
    : `Attention: Écart de ${percent}% (Historique Client: ${price} MAD)`;
}

/** A quantity as typed: the whole number, 0 when the field is empty or not a number. */
function typedQuantity(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : 0;
}

function typedPrice(text: string): number | '' {
  if (text.trim() === '') return '';
  const value = Number(text);
  return Number.isFinite(value) ? value : '';
}

export function LinesEditor(props: LinesEditorProps): JSX.Element {
  const { lines, texts } = props;
  const items = props.layout === 'items';
  const update = (index: number, change: Partial<DocumentLine>) =>
    props.onChange((current) => current.map((line, at) => (at === index ? { ...line, ...change } : line)));
  const pick = (index: number, productId: string) => {
    const product = props.catalogue.find((candidate) => candidate.id === productId);
    if (product === undefined) return;
    props.onChange((current) =>
      current.map((line, at) => (at === index ? lineFromProduct(line, product) : line)),
    );
  };

  const description = (index: number, line: DocumentLine, placeholder?: string) => (
    <input
      class={`doc-input${items ? ' doc-line-description' : ''}`}
      data-field="description"
      aria-label={texts.heads.description}
      placeholder={placeholder}
      value={line.description}
      onInput={(event) => update(index, { description: event.currentTarget.value })}
    />
  );

  return (
    <section class="doc-lines" aria-label={texts.linesTitle}>
      <div class="doc-lines-header">
        <h3 class="doc-section-title">{texts.linesTitle}</h3>
        <button
          type="button"
          class="widget-button"
          data-action="add-line"
          onClick={() => props.onChange((current) => [...current, blankLine()])}
        >
          <Plus size={15} aria-hidden="true" />
          {texts.addLine}
        </button>
      </div>
      <table class="doc-lines-table">
        <thead>
          <tr>
            <th class="doc-col-product">{texts.heads.product}</th>
            {items ? (
              <th class="doc-col-sku">{texts.heads.sku ?? 'SKU'}</th>
            ) : (
              <th>{texts.heads.description}</th>
            )}
            <th class="doc-col-qty">{texts.heads.quantity}</th>
            <th class="doc-col-price">{texts.heads.unitPrice}</th>
            <th class="doc-col-total">{texts.heads.total}</th>
            <th class="doc-col-remove" aria-label={texts.removeLine} />
          </tr>
        </thead>
        <tbody>
          {lines.map((line, index) => {
            const anomaly = props.anomalies.get(index);
            return (
              <tr key={index} class="doc-line" data-line={index}>
                <td>
                  <SearchableSelect
                    options={props.productOptions}
                    value={line.productId}
                    onChange={(value) => pick(index, value)}
                    placeholder={texts.productPlaceholder}
                  />
                  {items && line.productId !== '' && description(index, line, texts.descriptionPlaceholder)}
                </td>
                {items ? (
                  <td class="doc-line-sku" data-field="sku">
                    {line.sku || '-'}
                  </td>
                ) : (
                  <td>{description(index, line)}</td>
                )}
                <td>
                  <input
                    class="doc-input doc-number"
                    type="number"
                    min={items ? undefined : 1}
                    step={1}
                    required={!items}
                    data-field="quantity"
                    aria-label={texts.heads.quantity}
                    value={line.quantity}
                    onInput={(event) => update(index, { quantity: typedQuantity(event.currentTarget.value) })}
                  />
                </td>
                <td>
                  <div class={`doc-price${anomaly ? ' has-anomaly' : ''}`}>
                    <input
                      class="doc-input doc-number"
                      type="number"
                      step={0.01}
                      data-field="unit-price"
                      aria-label={texts.heads.unitPrice}
                      value={line.unitPrice}
                      onFocus={(event) => {
                        if (line.unitPrice === 0) update(index, { unitPrice: '' });
                        else event.currentTarget.select();
                      }}
                      onInput={(event) => update(index, { unitPrice: typedPrice(event.currentTarget.value) })}
                    />
                    {anomaly && (
                      <span
                        class="doc-anomaly"
                        data-anomaly={anomaly.type}
                        title={anomalyText(anomaly, props.lang)}
                        aria-label={anomalyText(anomaly, props.lang)}
                        role="img"
                      >
                        <AlertTriangle size={15} aria-hidden="true" />
                      </span>
                    )}
                  </div>
                </td>
                <td class="doc-line-total">{fromCentimes(lineAmount(line)).toFixed(2)}</td>
                <td>
                  <button
                    type="button"
                    class="widget-icon-button"
                    title={texts.removeLine}
                    aria-label={texts.removeLine}
                    disabled={lines.length <= 1}
                    onClick={() => props.onChange((current) => current.filter((_, at) => at !== index))}
                  >
                    <Trash2 size={15} aria-hidden="true" />
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </section>
  );
}
