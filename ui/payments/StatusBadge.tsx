// How a cheque's or bill's place in the collection cycle is shown wherever it appears: its name in the
// dictionary and the colour of its badge (the portfolio's totals take the same colours).

import type { JSX } from 'preact';

import type { Dictionary, DictionaryKey } from '../i18n/language';
import type { DepositStatus } from './model';

export const DEPOSIT_STATUS_LOOK: Readonly<Record<DepositStatus, { key: DictionaryKey; tone: string }>> = {
  PORTEFEUILLE: { key: 'statusInWallet', tone: 'grey' },
  REMIS_ENCAISSEMENT: { key: 'statusSubmitted', tone: 'amber' },
  ENCAISSE: { key: 'statusCollected', tone: 'green' },
  IMPAYE: { key: 'statusUnpaid', tone: 'red' },
};

/** The badge of `status`; nothing for a place this version does not know. */
export function DepositStatusBadge(props: { status: string; t: Dictionary }): JSX.Element | null {
  const look = DEPOSIT_STATUS_LOOK[props.status as DepositStatus] as
    (typeof DEPOSIT_STATUS_LOOK)[DepositStatus] | undefined;
  if (look === undefined) return null;
  return (
    <span class={`ui-badge ui-badge-${look.tone}`} data-status={props.status}>
      {props.t[look.key]}
    </span>
  );
}
