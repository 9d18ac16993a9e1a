// A client's status: "Active" in green for ACTIVE, any other stored status verbatim in grey.

import { useLanguage } from '../../i18n/language';
import { ACTIVE_STATUS } from './queries';

export function ClientStatusBadge({ status }: { status: string }) {
  const { t } = useLanguage();
  const active = status === ACTIVE_STATUS;
  return (
    <span class={active ? 'md-badge md-badge-green' : 'md-badge md-badge-grey'}>
      {active ? t.productActive : status}
    </span>
  );
}
