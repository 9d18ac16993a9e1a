// The details panel of one client: identity, contact, compliance and billing address. It shows no
// documents or balance; its statement of account opens from here.

import { useLanguage } from '../../i18n/language';
import { initialOf } from '../../widgets/initial';
import { SidePanel } from '../../widgets/SidePanel';
import { NOT_AVAILABLE } from '../../common/format';
import { STATEMENT_TEXTS } from '../../statement/texts';
import type { ClientEntry } from './queries';
import { ClientStatusBadge } from './StatusBadge';

export interface ClientDetailsProps {
  client: ClientEntry | null;
  onEdit: (client: ClientEntry) => void;
  onStatement: (client: ClientEntry) => void;
  onClose: () => void;
}

export function ClientDetails({ client, onEdit, onStatement, onClose }: ClientDetailsProps) {
  const { lang, t } = useLanguage();
  return (
    <SidePanel open={client !== null} title={t.viewDetails} onClose={onClose} closeLabel={t.closeLabel}>
      {client && (
        <div class="client-details">
          <div class="ui-identity">
            <div class="ui-avatar" aria-hidden="true">
              {initialOf(client.name, 'U')}
            </div>
            <div>
              <strong class="client-details-name">{client.name}</strong>
              <div>
                <ClientStatusBadge status={client.status} />
              </div>
            </div>
          </div>
          <section class="ui-block">
            <h3>{t.contactInfo}</h3>
            <p>
              {t.labelEmail} : {client.email || NOT_AVAILABLE}
            </p>
            <p>
              {t.labelPhone} : {client.phone || NOT_AVAILABLE}
            </p>
            {client.commercial_name !== null && (
              <p class="client-details-commercial">
                {t.labelCommercial} : {client.commercial_name}
              </p>
            )}
          </section>
          <section class="ui-block">
            <h3>{t.complianceTaxDetails}</h3>
            <p>ICE: {client.ice || NOT_AVAILABLE}</p>
          </section>
          <section class="ui-block">
            <h3>{t.billingAddress}</h3>
            {client.address ? (
              <>
                <p>{client.address}</p>
                <p>{client.city}</p>
              </>
            ) : (
              <p>{t.noAddressRegistered}</p>
            )}
          </section>
          <div class="ui-form-actions">
            <button type="button" class="widget-button widget-button-primary" onClick={() => onEdit(client)}>
              {t.editClientProfile}
            </button>
            <button
              type="button"
              class="widget-button"
              data-action="client-statement"
              onClick={() => onStatement(client)}
            >
              {STATEMENT_TEXTS[lang].open}
            </button>
            <button type="button" class="widget-button" onClick={onClose}>
              {t.closeLabel}
            </button>
          </div>
        </div>
      )}
    </SidePanel>
  );
}
