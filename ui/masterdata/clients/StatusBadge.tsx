// A client's status: "Active" in green for ACTIVE, any other stored status verbatim in grey.

import { useLanguage } from '../../i18n/language';
import { ActiveBadge } from '../../common/ActiveBadge';
import { ACTIVE_STATUS } from './queries';

export function ClientStatusBadge({ status }: { status: string }) {
  const { t } = useLanguage();
  return (
    <ActiveBadge active={status === ACTIVE_STATUS} activeLabel={t.productActive} inactiveLabel={status} />
  );
}
