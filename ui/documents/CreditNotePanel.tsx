// The side panel of a credit note: its number and status, dates, client, articles, notes and totals.
// Its words are in `texts.ts`, English in both languages.

import type { JSX } from 'preact';

import { formatAmount } from '../common/money';
import { SidePanel } from '../widgets/SidePanel';
import { DEFAULT_UNIT } from '../common/units';
import type { StoredLine } from './model';
import type { DocumentRow } from './queries';
import { CREDIT_NOTE_PANEL_TEXTS as words } from './texts';

export interface CreditNotePanelProps {
  viewed: { row: DocumentRow; lines: readonly StoredLine[] } | null;
  onClose: () => void;
  closeLabel: string;
}

const dh = (amount: number) => `${amount.toFixed(2)} DH`;

export function CreditNotePanel({ viewed, onClose, closeLabel }: CreditNotePanelProps): JSX.Element {
  const row = viewed?.row;
  return (
    <SidePanel open={viewed !== null} title={row?.number ?? ''} onClose={onClose} closeLabel={closeLabel}>
      {viewed !== null && row !== undefined && (
        <div class="doc-panel" data-panel={row.number}>
          <span class="doc-badge">{words.badge(row.status)}</span>
          <section>
            <h3 class="doc-panel-heading">{words.information}</h3>
            <dl class="doc-panel-grid">
              <dt>{words.issueDate}</dt>
              <dd>{row.issueDate}</dd>
              <dt>{words.dueDate}</dt>
              <dd>{row.dueDate || words.noDueDate}</dd>
            </dl>
          </section>
          <section>
            <h3 class="doc-panel-heading">{words.billTo}</h3>
            <p>{row.clientName || words.unknownClient}</p>
          </section>
          <section>
            <h3 class="doc-panel-heading">{words.articles}</h3>
            {viewed.lines.length === 0 ? (
              <p class="doc-muted">{words.noArticles}</p>
            ) : (
              <ul class="doc-panel-lines">
                {viewed.lines.map((line, index) => (
                  <li key={index}>
                    <div>
                      <p>{line.description}</p>
                      <p class="doc-muted">
                        {`${line.sku ? words.sku(line.sku) : ''}${line.quantity} ${line.unit || DEFAULT_UNIT} x ${dh(line.unitPrice)}`}
                      </p>
                    </div>
                    <strong>{dh(line.amount)}</strong>
                  </li>
                ))}
              </ul>
            )}
          </section>
          {row.notes !== '' && (
            <section>
              <h3 class="doc-panel-heading">{words.notes}</h3>
              <p>{row.notes}</p>
            </section>
          )}
          <dl class="doc-panel-totals">
            <dt>{words.subtotal}</dt>
            <dd>{formatAmount(row.subtotal, { figure: 'plain' })}</dd>
            <dt>{words.vat}</dt>
            <dd>{formatAmount(row.taxAmount, { figure: 'plain' })}</dd>
            <dt>{words.total}</dt>
            <dd>{formatAmount(row.total, { figure: 'plain' })}</dd>
          </dl>
        </div>
      )}
    </SidePanel>
  );
}
