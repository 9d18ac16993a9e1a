// The five documents created last, of any kind and workspace, and the button that prints the
// demonstration receipt on the receipt printer of the settings.

import { Printer } from 'lucide-preact';
import type { JSX } from 'preact';

import { useLanguage } from '../i18n/language';
import { printDemonstrationReceipt } from '../printing/demoPrint';
import { recentLine } from './display';
import type { RecentDocument } from './queries';
import { DASHBOARD_TEXTS } from './texts';

export function RecentDocuments(props: { documents: readonly RecentDocument[] | null }): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DASHBOARD_TEXTS[lang];
  const documents = props.documents ?? [];
  return (
    <section class="dashboard-card dashboard-recent">
      <div class="dashboard-card-head">
        <h2 class="dashboard-card-title">{t.recentInvoices}</h2>
        <button
          type="button"
          class="widget-button dashboard-print-demo"
          onClick={() => void printDemonstrationReceipt(lang)}
        >
          <Printer size={15} aria-hidden="true" />
          {t.printDemoInvoice}
        </button>
      </div>
      {documents.length === 0 ? (
        // Said only once loaded: an empty file, not a load still running.
        props.documents !== null && <p class="dashboard-empty">{t.noRecentInvoicesInDb}</p>
      ) : (
        <ul class="dashboard-recent-list">
          {documents.map((document, index) => {
            const line = recentLine(document, texts);
            return (
              <li
                key={`${document.invoiceNumber}-${index}`}
                class="dashboard-recent-row"
                data-recent={document.invoiceNumber}
              >
                <span class="dashboard-initial" aria-hidden="true">
                  {line.initial}
                </span>
                <span class="dashboard-recent-text">
                  <span class="dashboard-recent-title">{line.title}</span>
                  <span class="dashboard-recent-client">{line.client}</span>
                </span>
                <span class="dashboard-recent-amount">{line.amount}</span>
                <span class={`ui-badge ${line.paid ? 'ui-badge-green' : 'ui-badge-grey'}`}>
                  {document.status}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
