// The details panel of one representative: identity, figures, contacts and the documents credited to it.

import { useLanguage } from '../../i18n/language';
import { SidePanel } from '../../widgets/SidePanel';
import { madText, ratePercentText } from '../common/format';
import {
  historyDate,
  type HistoryEntry,
  paymentBadge,
  pendingCommission,
  type RepresentativeEntry,
} from './queries';
import { NOT_AVAILABLE } from './texts';

export interface RepresentativeDetailsProps {
  representative: RepresentativeEntry | null;
  /** null while the history loads. */
  history: readonly HistoryEntry[] | null;
  onClose: () => void;
}

const BADGE_TONES = { paid: 'md-badge-green', partial: 'md-badge-amber', unpaid: 'md-badge-red' } as const;

export function RepresentativeDetails({ representative: rep, history, onClose }: RepresentativeDetailsProps) {
  const { t } = useLanguage();
  const badgeLabels = { paid: t.statusPaidLabel, partial: t.statusPartialLabel, unpaid: t.statusUnpaidLabel };

  return (
    <SidePanel open={rep !== null} title={t.historyLabel} onClose={onClose} closeLabel={t.closeLabel}>
      {rep && (
        <div class="commercial-details">
          <div class="md-identity">
            <div class="md-avatar" aria-hidden="true">
              {(rep.name.charAt(0) || 'U').toUpperCase()}
            </div>
            <div>
              <strong>{rep.name}</strong>
              <div>
                <span class={rep.is_active ? 'md-badge md-badge-green' : 'md-badge md-badge-grey'}>
                  {rep.is_active ? t.commercialActif : t.commercialInactif}
                </span>
              </div>
            </div>
          </div>
          <div class="md-tiles">
            <div class="md-tile">
              {t.revenueHtLabel}
              <strong>{madText(rep.ca_ht)}</strong>
            </div>
            <div class="md-tile">
              {t.labelCommissionRate}
              <strong>{ratePercentText(rep.commission_rate)}</strong>
            </div>
            <div class="md-tile">
              {t.pendingCommission}
              <strong class="md-tone-warning">{madText(pendingCommission(rep))}</strong>
            </div>
            <div class="md-tile">
              {t.labelCommissionEarned}
              <strong class="md-tone-success">{madText(rep.earned_commission)}</strong>
            </div>
          </div>
          <section class="md-block">
            <p>
              {t.labelEmail} : {rep.email || NOT_AVAILABLE}
            </p>
            <p>
              {t.labelPhone} : {rep.phone || NOT_AVAILABLE}
            </p>
          </section>
          <section class="md-block">
            <h3>{t.associatedInvoices}</h3>
            {history === null ? (
              <p class="md-secondary">{t.loadingHistory}</p>
            ) : history.length === 0 ? (
              <p class="md-secondary">{t.noInvoicesFoundForRep}</p>
            ) : (
              <table class="md-table commercial-history">
                <thead>
                  <tr>
                    <th>{t.colCode}</th>
                    <th>{t.colDate}</th>
                    <th>Total</th>
                    <th>{t.colCommission}</th>
                    <th>{t.colStatus}</th>
                  </tr>
                </thead>
                <tbody>
                  {history.map((doc) => {
                    const badge = paymentBadge(doc.status);
                    return (
                      <tr key={doc.id}>
                        <td>{doc.invoice_number}</td>
                        <td>{historyDate(doc.created_at)}</td>
                        <td>{madText(doc.total)}</td>
                        <td>{madText(doc.commission_amount)}</td>
                        <td>
                          <span class={`md-badge ${BADGE_TONES[badge]}`}>{badgeLabels[badge]}</span>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
          </section>
          <div class="md-form-actions">
            <button type="button" class="widget-button" onClick={onClose}>
              {t.closeLabel}
            </button>
          </div>
        </div>
      )}
    </SidePanel>
  );
}
