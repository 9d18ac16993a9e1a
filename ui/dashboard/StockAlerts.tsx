// The products running out, soonest first: out of stock in red, the others in amber with the days left at
// the last month's pace. Nothing is drawn while no product is short.

import { TriangleAlert } from 'lucide-preact';
import type { JSX } from 'preact';

import { decimalText } from '../common/format';
import { useLanguage } from '../i18n/language';
import type { StockAlert } from './stockVelocity';
import { DASHBOARD_TEXTS } from './texts';

export function StockAlerts(props: { alerts: readonly StockAlert[] }): JSX.Element | null {
  const { lang } = useLanguage();
  const texts = DASHBOARD_TEXTS[lang];
  if (props.alerts.length === 0) return null;
  return (
    <section class="dashboard-card dashboard-alerts">
      <div class="dashboard-card-head">
        <h2 class="dashboard-card-title">
          <TriangleAlert size={16} aria-hidden="true" class="ui-tone-warning" />
          {texts.stockAlertsTitle}
        </h2>
      </div>
      <ul class="dashboard-alert-list">
        {props.alerts.map((alert, index) => (
          <li key={`${alert.sku}-${index}`} class="dashboard-alert-row" data-alert-sku={alert.sku}>
            <span class="dashboard-alert-text">
              <span class="dashboard-alert-name">{alert.designation}</span>
              <span class="ui-secondary">SKU: {alert.sku}</span>
            </span>
            {alert.stock <= 0 ? (
              <span class="ui-badge ui-badge-red">{texts.outOfStock}</span>
            ) : (
              <span class="dashboard-alert-figure">
                <span class="ui-badge ui-badge-amber">
                  {alert.stock}
                  {texts.inStock}
                </span>
                <span class="dashboard-alert-days">
                  {texts.depletesIn(decimalText(alert.daysRemaining, 1, lang))}
                </span>
              </span>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
