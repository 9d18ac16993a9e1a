// The A4 sheet of a client's statement of account: the company's identity and the client's, the period's
// balances at a glance, the movements with the balance after each, the balance by age and the company's
// footer. Amounts print as the documents print them: two decimals, a decimal point.

import '../sheet/sheet.css';
import './statement.css';

import type { JSX } from 'preact';

import { type Centimes, formatMoney } from '../common/money';
import type { WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';
import { IssuerParty, SheetFooter, SheetLogo } from '../sheet/SheetParts';
import { AGE_BUCKETS, type Statement, type StatementEntry } from './statement';
import { STATEMENT_TEXTS, type StatementTexts } from './texts';

/** The client as the statement names it. */
export interface StatementClient {
  id: string;
  name: string;
  address: string;
  city: string;
  email: string;
  phone: string;
  ice: string;
}

export interface StatementSheetProps {
  statement: Statement;
  client: StatementClient;
  identity: WorkspaceIdentity;
  /** The day the statement is drawn up. */
  today: string;
  lang: Language;
}

function figure(centimes: Centimes): string {
  return formatMoney(centimes, { figure: 'plain', currency: 'after' }).replace(/ MAD$/, '');
}

function money(centimes: Centimes): string {
  return formatMoney(centimes, { figure: 'plain', currency: 'after' });
}

/** An entry's words; an invoice's number in them is kept whole on one line. */
function labelOf(entry: StatementEntry, texts: StatementTexts): JSX.Element | string {
  const related = (words: string) => (
    <>
      {`${words} `}
      <span class="statement-number">{entry.relatedNumber}</span>
    </>
  );
  switch (entry.kind) {
    case 'invoice':
      return texts.invoice;
    case 'creditNote':
      return entry.relatedNumber === '' ? texts.creditNote : related(texts.creditNoteOn);
    case 'payment':
      return entry.relatedNumber === ''
        ? texts.payment(entry.method)
        : related(`${texts.payment(entry.method)} ${texts.paymentFor}`);
    case 'settlement':
      return texts.settlement;
  }
}

export function StatementSheet({
  statement,
  client,
  identity,
  today,
  lang,
}: StatementSheetProps): JSX.Element {
  const texts = STATEMENT_TEXTS[lang];
  const { columns } = texts;
  const companyName = identity.name || texts.yourCompany;
  const closingSide =
    statement.closing === 0 ? '' : statement.closing > 0 ? texts.owedByClient : texts.owedToClient;

  return (
    <article class="sheet statement-sheet" data-sheet="statement">
      <div class="sheet-upper">
        <header class="sheet-header">
          <div>
            <h1 class="sheet-title">{texts.sheetTitle}</h1>
            <p class="sheet-number">{texts.periodLine(statement.period.from, statement.period.to)}</p>
          </div>
          <div class="sheet-brand">
            <SheetLogo identity={identity} companyName={companyName} />
          </div>
        </header>

        <section class="sheet-parties">
          <IssuerParty
            identity={identity}
            companyName={companyName}
            heading={texts.issuer}
            phoneLabel={texts.phone}
          />
          <div>
            <h2 class="sheet-heading">{texts.client}</h2>
            <p class="sheet-party-name">{client.name || texts.unknownClient}</p>
            {(client.address || client.city) && <p>{`${client.address} ${client.city}`.trim()}</p>}
            {client.email && <p>{client.email}</p>}
            {client.phone && <p>{`${texts.phone}: ${client.phone}`}</p>}
            {client.ice && <p>{`ICE: ${client.ice}`}</p>}
            <dl class="sheet-dates">
              <div>
                <dt>{texts.statementDate}</dt>
                <dd>{today}</dd>
              </div>
            </dl>
          </div>
        </section>

        <dl class="statement-figures">
          <div>
            <dt>{texts.opening}</dt>
            <dd data-figure="opening">{money(statement.opening)}</dd>
          </div>
          <div>
            <dt>{texts.debits}</dt>
            <dd data-figure="debits">{money(statement.debits)}</dd>
          </div>
          <div>
            <dt>{texts.credits}</dt>
            <dd data-figure="credits">{money(statement.credits)}</dd>
          </div>
          <div class="is-closing">
            <dt>{texts.closing}</dt>
            <dd data-figure="closing">{money(statement.closing)}</dd>
            {closingSide && <small>{closingSide}</small>}
          </div>
        </dl>

        <table class="sheet-lines statement-lines">
          <thead>
            <tr>
              <th>{columns.date}</th>
              <th>{columns.reference}</th>
              <th>{columns.label}</th>
              <th>{columns.dueDate}</th>
              <th class="is-number">{columns.debit}</th>
              <th class="is-number">{columns.credit}</th>
              <th class="is-number">{columns.balance}</th>
            </tr>
          </thead>
          <tbody>
            <tr class="statement-carried">
              <td colSpan={6}>{texts.openingRow(statement.period.from)}</td>
              <td class="is-number">{figure(statement.opening)}</td>
            </tr>
            {statement.entries.length === 0 ? (
              <tr>
                <td colSpan={7} class="sheet-empty">
                  {texts.noMovement}
                </td>
              </tr>
            ) : (
              statement.entries.map((entry, index) => (
                <tr key={index} data-entry={entry.kind}>
                  <td>{entry.date}</td>
                  <td>{entry.reference || '—'}</td>
                  <td>{labelOf(entry, texts)}</td>
                  <td>{entry.dueDate}</td>
                  <td class="is-number">{entry.debit === 0 ? '' : figure(entry.debit)}</td>
                  <td class="is-number">{entry.credit === 0 ? '' : figure(entry.credit)}</td>
                  <td class="is-number">{figure(entry.balance)}</td>
                </tr>
              ))
            )}
          </tbody>
          <tfoot>
            <tr class="statement-carried">
              <td colSpan={4}>{texts.closingRow(statement.period.to)}</td>
              <td class="is-number">{figure(statement.debits)}</td>
              <td class="is-number">{figure(statement.credits)}</td>
              <td class="is-number">{figure(statement.closing)}</td>
            </tr>
          </tfoot>
        </table>
      </div>

      <div class="sheet-lower">
        <section class="statement-ageing" data-part="ageing">
          <h2 class="sheet-heading">{`${texts.ageingTitle} ${statement.asOf}`}</h2>
          <table>
            <thead>
              <tr>
                {AGE_BUCKETS.map((bucket) => (
                  <th key={bucket}>{texts.ageing[bucket]}</th>
                ))}
                <th>{texts.total}</th>
              </tr>
            </thead>
            <tbody>
              <tr>
                {AGE_BUCKETS.map((bucket) => (
                  <td
                    key={bucket}
                    data-bucket={bucket}
                    class={bucket !== 'notDue' && statement.ageing[bucket] > 0 ? 'is-late' : ''}
                  >
                    {figure(statement.ageing[bucket])}
                  </td>
                ))}
                <td class="is-total">{money(statement.closing)}</td>
              </tr>
            </tbody>
          </table>
        </section>
        <p class="statement-note">{texts.closingNote}</p>
        <SheetFooter identity={identity} companyName={companyName} lang={lang} />
      </div>
    </article>
  );
}
