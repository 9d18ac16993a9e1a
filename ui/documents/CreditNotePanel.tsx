// The side panel of a credit note: its number and status, dates, client, articles, notes and totals.
// Its labels are English in both languages; credit notes have no printed sheet.

import type { JSX } from 'preact';

import { formatAmount } from '../common/money';
import { SidePanel } from '../widgets/SidePanel';
import type { StoredLine } from './model';
import type { DocumentRow } from './queries';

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
          <span class="doc-badge">{`AVOIR (${row.status})`}</span>
          <section>
            <h3 class="doc-panel-heading">Credit Note Information</h3>
            <dl class="doc-panel-grid">
              <dt>Issue Date</dt>
              <dd>{row.issueDate}</dd>
              <dt>Due Date</dt>
              <dd>{row.dueDate || 'N/A'}</dd>
            </dl>
          </section>
          <section>
            <h3 class="doc-panel-heading">Client / Bill To</h3>
            <p>{row.clientName || 'Unknown Client'}</p>
          </section>
          <section>
            <h3 class="doc-panel-heading">Articles (Line Items)</h3>
            {viewed.lines.length === 0 ? (
              <p class="doc-muted">No articles found.</p>
            ) : (
              <ul class="doc-panel-lines">
                {viewed.lines.map((line, index) => (
                  <li key={index}>
                    <div>
                      <p>{line.description}</p>
                      <p class="doc-muted">
                        {`${line.sku ? `SKU: ${line.sku} | ` : ''}${line.quantity} ${line.unit || 'pièce'} x ${dh(line.unitPrice)}`}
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
              <h3 class="doc-panel-heading">Notes / Remarks</h3>
              <p>{row.notes}</p>
            </section>
          )}
          <dl class="doc-panel-totals">
            <dt>Subtotal HT:</dt>
            <dd>{formatAmount(row.subtotal, { figure: 'plain' })}</dd>
            <dt>TVA:</dt>
            <dd>{formatAmount(row.taxAmount, { figure: 'plain' })}</dd>
            <dt>TOTAL TTC:</dt>
            <dd>{formatAmount(row.total, { figure: 'plain' })}</dd>
          </dl>
        </div>
      )}
    </SidePanel>
  );
}
