// The details panel of one representative: identity, figures, contacts and the documents credited to it.

import { useLanguage } from '../../i18n/language';
import { initialOf } from '../../widgets/initial';
import { SidePanel } from '../../widgets/SidePanel';
import { ActiveBadge } from '../../common/ActiveBadge';
import { madText, NOT_AVAILABLE, percentText } from '../../common/format';
import {
  historyDate,
  type HistoryEntry,
  paymentBadge,
  pendingCommission,
  type RepresentativeEntry,
} from './queries';

export interface RepresentativeDetailsProps {
  representative: RepresentativeEntry | null;
  /** null while the history loads. */
  history: readonly HistoryEntry[] | null;
  onClose: () => void;
}

const BADGE_TONES = { paid: 'ui-badge-green', partial: 'ui-badge-amber', unpaid: 'ui-badge-red' } as const;

export function RepresentativeDetails({ representative: rep, history, onClose }: RepresentativeDetailsProps) {
  const { t } = useLanguage();
  const badgeLabels = { paid: t.statusPaidLabel, partial: t.statusPartialLabel, unpaid: t.statusUnpaidLabel };

  return (
    <SidePanel open={rep !== null} title={t.historyLabel} onClose={onClose} closeLabel={t.closeLabel}>
      {rep && (
        <div class="commercial-details">
          <div class="ui-identity">
            <div class="ui-avatar" aria-hidden="true">
              {initialOf(rep.name, 'U')}
            </div>
            <div>
              <strong>{rep.name}</strong>
              <div>
                <ActiveBadge
                  active={rep.is_active}
                  activeLabel={t.commercialActif}
                  inactiveLabel={t.commercialInactif}
                />
              </div>
            </div>
          </div>
          <div class="ui-tiles">
            <div class="ui-tile">
              {t.revenueHtLabel}
              <strong>{madText(rep.ca_ht)}</strong>
            </div>
            <div class="ui-tile">
              {t.labelCommissionRate}
              <strong>{percentText(rep.commission_rate, 1)}</strong>
            </div>
            <div class="ui-tile">
              {t.pendingCommission}
              <strong class="ui-tone-warning">{madText(pendingCommission(rep))}</strong>
            </div>
            <div class="ui-tile">
              {t.labelCommissionEarned}
              <strong class="ui-tone-success">{madText(rep.earned_commission)}</strong>
            </div>
          </div>
          <section class="ui-block">
            <p>
              {t.labelEmail} : {rep.email || NOT_AVAILABLE}
            </p>
            <p>
              {t.labelPhone} : {rep.phone || NOT_AVAILABLE}
            </p>
          </section>
          <section class="ui-block">
            <h3>{t.associatedInvoices}</h3>
            {history === null ? (
              <p class="ui-secondary">{t.loadingHistory}</p>
            ) : history.length === 0 ? (
              <p class="ui-secondary">{t.noInvoicesFoundForRep}</p>
            ) : (
              <table class="ui-table commercial-history">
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
                          <span class={`ui-badge ${BADGE_TONES[badge]}`}>{badgeLabels[badge]}</span>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
          </section>
          <div class="ui-form-actions">
            <button type="button" class="widget-button" onClick={onClose}>
              {t.closeLabel}
            </button>
          </div>
        </div>
      )}
    </SidePanel>
  );
}
