// The A4 sheet of a commercial document: header with title, number, source reference, logo and status;
// issuer and recipient; the lines; notes and totals; signatures; the issuer's identity in the footer.
// Amounts are the stored ones; nothing but the VAT rows by rate is worked from the lines.

import './sheet.css';

import type { JSX } from 'preact';

import type { WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';
import type { StoredLine } from '../documents/model';
import type { DocumentRow } from '../documents/queries';
import { ratePercent } from '../common/format';
import { IssuerParty, SheetFooter, SheetLogo } from './SheetParts';
import { sheetAmount, unitWord, vatRows } from './sheetText';
import type { SheetVariant } from './variants';

export interface DocumentSheetProps {
  document: DocumentRow;
  lines: readonly StoredLine[];
  identity: WorkspaceIdentity;
  variant: SheetVariant;
  lang: Language;
}

export function DocumentSheet({
  document: doc,
  lines,
  identity,
  variant,
  lang,
}: DocumentSheetProps): JSX.Element {
  const en = lang === 'en';
  const l = (texts: Record<Language, string>) => texts[lang];
  const companyName = identity.name || (en ? 'Your Company' : 'Votre Entreprise');
  const badge = variant.badge(doc.status, lang);
  const vat = vatRows(lines, doc.taxAmount);

  return (
    <article class="sheet" data-sheet={doc.number}>
      <div class="sheet-upper">
        <header class="sheet-header">
          <div>
            <h1 class="sheet-title">{l(variant.sheetTitle)}</h1>
            <p class="sheet-number">#{doc.number}</p>
            {variant.sourceLabel !== null && doc.convertedFromId !== '' && (
              <p class="sheet-source">{`${l(variant.sourceLabel(doc.sourceType))}: #${doc.sourceNumber}`}</p>
            )}
          </div>
          <div class="sheet-brand">
            <SheetLogo identity={identity} companyName={companyName} />
            <span class={`sheet-badge${badge.paid ? ' is-paid' : ''}`}>{badge.text}</span>
          </div>
        </header>

        <section class="sheet-parties">
          <IssuerParty
            identity={identity}
            companyName={companyName}
            heading={en ? 'Issuer' : 'Émetteur'}
            phoneLabel={en ? 'Phone' : 'Tél'}
          />
          <div>
            <h2 class="sheet-heading">{l(variant.recipientHeading)}</h2>
            <p class="sheet-party-name">{doc.clientName || (en ? 'Unknown Client' : 'Client Inconnu')}</p>
            {doc.clientAddress && <p>{doc.clientAddress}</p>}
            {doc.clientEmail && <p>{doc.clientEmail}</p>}
            {doc.clientIce && <p>{`ICE: ${doc.clientIce}`}</p>}
            <dl class="sheet-dates">
              <div>
                <dt>{en ? 'Issue Date' : "Date d'émission"}</dt>
                <dd>{doc.issueDate}</dd>
              </div>
              {variant.dueDateLabel !== null && doc.dueDate !== '' && (
                <div>
                  <dt>{l(variant.dueDateLabel)}</dt>
                  <dd>{doc.dueDate}</dd>
                </div>
              )}
              {/* A name and a plate need the grid's whole width to stay on one line. */}
              {variant.showsDriver && doc.driverName !== '' && (
                <div class="is-wide">
                  <dt>{en ? 'Driver' : 'Livreur'}</dt>
                  <dd>{doc.driverPlate ? `${doc.driverName} (${doc.driverPlate})` : doc.driverName}</dd>
                </div>
              )}
              {variant.showsRepresentative && doc.representativeName !== '' && (
                <div class="is-wide">
                  <dt>{en ? 'Sales Agent' : 'Agent Commercial'}</dt>
                  <dd>{doc.representativeName}</dd>
                </div>
              )}
            </dl>
          </div>
        </section>

        <table class="sheet-lines">
          <thead>
            <tr>
              <th>SKU</th>
              <th>{en ? 'Description' : 'Désignation'}</th>
              <th class="is-number">{en ? 'Qty' : 'Qté'}</th>
              <th class="is-number">{en ? 'Unit Price HT (MAD)' : 'P.U HT (MAD)'}</th>
              <th class="is-number">{en ? 'Amount HT (MAD)' : 'Montant HT (MAD)'}</th>
            </tr>
          </thead>
          <tbody>
            {lines.length === 0 ? (
              <tr>
                <td colSpan={5} class="sheet-empty">
                  {l(variant.emptyText)}
                </td>
              </tr>
            ) : (
              lines.map((line, index) => (
                <tr key={index}>
                  <td>{line.sku || '-'}</td>
                  <td>{line.description}</td>
                  <td class="is-number">{`${line.quantity} ${unitWord(line.unit, lang)}`}</td>
                  <td class="is-number">{sheetAmount(line.unitPrice)}</td>
                  <td class="is-number">{sheetAmount(line.amount)}</td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>

      <div class="sheet-lower">
        <div class="sheet-summary">
          <div class="sheet-notes">
            {doc.notes !== '' && (
              <>
                <h2 class="sheet-heading">{en ? 'Notes / Observations:' : 'Notes / Observations :'}</h2>
                <p>{doc.notes}</p>
              </>
            )}
          </div>
          <dl class="sheet-totals">
            <div>
              <dt>{en ? 'Subtotal HT:' : 'Sous-total HT :'}</dt>
              <dd>{`${sheetAmount(doc.subtotal)} MAD`}</dd>
            </div>
            {vat.map((row) => (
              <div key={row.rate}>
                <dt>{`${en ? 'VAT' : 'TVA'} (${ratePercent(row.rate, lang)}%)${en ? ':' : ' :'}`}</dt>
                <dd>{`${sheetAmount(row.amount)} MAD`}</dd>
              </div>
            ))}
            <div class="sheet-grand-total">
              <dt>{en ? 'TOTAL TTC:' : 'TOTAL TTC :'}</dt>
              <dd>{`${sheetAmount(doc.total)} MAD`}</dd>
            </div>
          </dl>
        </div>

        <div class="sheet-signatures">
          <div>
            <p>{l(variant.leftSignature)}</p>
          </div>
          <div>
            <p>{l(variant.rightSignature)}</p>
          </div>
        </div>

        <SheetFooter identity={identity} companyName={companyName} lang={lang} />
      </div>
    </article>
  );
}
