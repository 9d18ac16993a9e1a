// The four counters across the top: how many invoices, clients, products and payments the file holds, each
// with the curve of the first days on which such rows were created.

import { FileText, Package, Users, Wallet } from 'lucide-preact';
import type { JSX } from 'preact';

import { type Dictionary, type Lang, useLanguage } from '../i18n/language';
import type { Counters, Histories } from './queries';
import { COUNTER_SPARKLINE_BOX, cardSeries } from './sparklinePath';
import { Sparkline } from './Sparkline';
import { DASHBOARD_TEXTS, type DashboardTexts } from './texts';

type CounterKey = keyof Counters;

interface Card {
  key: CounterKey;
  icon: typeof FileText;
  title: (t: Dictionary) => string;
  caption: (t: Dictionary, texts: DashboardTexts) => string;
}

const CARDS: readonly Card[] = [
  {
    key: 'invoices',
    icon: FileText,
    title: (t) => t.statTotalInvoices,
    caption: (t) => t.statTotalInvoicesDesc,
  },
  { key: 'clients', icon: Users, title: (t) => t.statTotalClients, caption: (t) => t.statTotalClientsDesc },
  {
    key: 'products',
    icon: Package,
    title: (t) => t.navProducts,
    caption: (_t, texts) => texts.productsCaption,
  },
  {
    key: 'payments',
    icon: Wallet,
    title: (t) => t.portfolioWallet,
    caption: (_t, texts) => texts.paymentsCaption,
  },
];

const countText = (value: number, lang: Lang) => value.toLocaleString(lang === 'fr' ? 'fr-FR' : 'en-US');

export function CounterCards(props: { counters: Counters | null; histories: Histories | null }): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DASHBOARD_TEXTS[lang];
  return (
    <div class="dashboard-counters">
      {CARDS.map((card) => {
        const value = props.counters?.[card.key] ?? 0;
        const Icon = card.icon;
        return (
          <section key={card.key} class="dashboard-card dashboard-counter" data-counter={card.key}>
            <div class="dashboard-counter-head">
              <h2 class="dashboard-counter-title">{card.title(t)}</h2>
              <span class="dashboard-counter-icon" aria-hidden="true">
                <Icon size={16} />
              </span>
            </div>
            <div class="dashboard-counter-body">
              <p class="dashboard-counter-value">{countText(value, lang)}</p>
              <Sparkline
                values={cardSeries(props.histories?.[card.key] ?? [], value)}
                box={COUNTER_SPARKLINE_BOX}
                noDataText={texts.noData}
              />
            </div>
            <p class="dashboard-counter-caption">{card.caption(t, texts)}</p>
          </section>
        );
      })}
    </div>
  );
}
