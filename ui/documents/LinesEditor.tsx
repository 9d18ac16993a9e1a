// The lines of a document form: one row per line with its product picker, description, quantity, unit
// price, total and remove button, and the button that adds a blank line. A line whose price stands out
// carries a warning sign whose tooltip says why.

import { AlertTriangle, Plus, Trash2 } from 'lucide-preact';
import type { JSX } from 'preact';

import { fromCentimes, lineAmount } from '../common/money';
import { SearchableSelect, type SelectOption } from '../widgets/SearchableSelect';
import {
  blankLine,
  type CatalogueProduct,
  type DocumentLine,
  lineFromProduct,
  type PriceAnomaly,
} from './model';
import type { DocumentsTexts, KindTexts } from './texts';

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
  words: KindTexts;
  texts: DocumentsTexts;
  /** The kind's layout of the lines (see `DocumentKind.lines`). */
  layout: 'articles' | 'items';
}

/** The tooltip of a price warning. */
export function anomalyText(anomaly: PriceAnomaly, texts: DocumentsTexts): string {
  const { deviationPercent: percent, referencePrice: price } = anomaly;
  return anomaly.type === 'discount'
    ? texts.anomalyDiscount(percent, price)
    : texts.anomalyHistory(percent, price);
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
  const { lines, words } = props;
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
      aria-label={words.heads.description}
      placeholder={placeholder}
      value={line.description}
      onInput={(event) => update(index, { description: event.currentTarget.value })}
    />
  );

  return (
    <section class="doc-lines" aria-label={words.linesTitle}>
      <div class="doc-lines-header">
        <h3 class="doc-section-title">{words.linesTitle}</h3>
        <button
          type="button"
          class="widget-button"
          data-action="add-line"
          onClick={() => props.onChange((current) => [...current, blankLine()])}
        >
          <Plus size={15} aria-hidden="true" />
          {words.addLine}
        </button>
      </div>
      <table class="doc-lines-table">
        <thead>
          <tr>
            <th class="doc-col-product">{words.heads.product}</th>
            {items ? <th class="doc-col-sku">{words.heads.sku}</th> : <th>{words.heads.description}</th>}
            <th class="doc-col-qty">{words.heads.quantity}</th>
            <th class="doc-col-price">{words.heads.unitPrice}</th>
            <th class="doc-col-total">{words.heads.total}</th>
            <th class="doc-col-remove" aria-label={words.removeLine} />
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
                    placeholder={words.productPlaceholder}
                  />
                  {items && line.productId !== '' && description(index, line, words.descriptionPlaceholder)}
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
                    aria-label={words.heads.quantity}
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
                      aria-label={words.heads.unitPrice}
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
                        title={anomalyText(anomaly, props.texts)}
                        aria-label={anomalyText(anomaly, props.texts)}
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
                    title={words.removeLine}
                    aria-label={words.removeLine}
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
