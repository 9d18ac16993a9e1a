// The start page: counters, synchronisation, recent documents, stock alerts and the maturity calendar.
// The shell loads the data and runs the synchronisation; the section draws them and reports the user's
// actions back.

import type { JSX } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import type { DepositStatus } from '../payments/model';
import { type IntentInputs, useSectionIntent } from '../shell/intents';
import type { FocusRequest } from '../sync/conflicts/ConflictList';
import type { ResolveAction } from '../sync/conflicts/queries';
import type { ConflictsState } from '../sync/conflicts/useConflicts';
import type { SyncState } from '../sync/scheduler';
import { CounterCards } from './CounterCards';
import { FIRST_SCREEN_DRAWN } from './marks';
import { MaturityCalendar } from './MaturityCalendar';
import type { DashboardData } from './queries';
import { RecentDocuments } from './RecentDocuments';
import type { StockAlert } from './stockVelocity';
import { StockAlerts } from './StockAlerts';
import { SyncPanel } from './SyncPanel';
import './dashboard.css';

export interface DashboardInputs {
  /** Null until the first load has come in. */
  data: DashboardData | null;
  stockAlerts: readonly StockAlert[];
  sync: SyncState;
  /** The current workspace's synchronisation conflicts and their resolution. */
  conflicts: ConflictsState;
  /** After a resolution was stored: what follows it (a run, a reload). */
  onConflictResolved: (action: ResolveAction) => void;
  /** Moves a cheque or bill to another collection place. */
  onStatusTransition: (paymentId: string, status: DepositStatus) => void;
}

/** Whether the dashboard has been shown since the page started. */
let shownBefore = false;

export function DashboardSection(
  props: IntentInputs & {
    dashboard: DashboardInputs;
    onViewInvoice: (invoiceNumber: string) => void;
  },
): JSX.Element {
  const { data, stockAlerts, sync, conflicts, onConflictResolved, onStatusTransition } = props.dashboard;
  const loaded = data !== null;
  const [firstVisit] = useState(() => !shownBefore);
  useEffect(() => {
    shownBefore = true;
  }, []);
  // Start-up is timed to this mark: process start to the first screen a user can read. Set in the frame that
  // paints the figures (an effect would run only after that frame, and its own frame would add another).
  useLayoutEffect(() => {
    if (loaded && performance.getEntriesByName(FIRST_SCREEN_DRAWN).length === 0) {
      requestAnimationFrame(() => performance.mark(FIRST_SCREEN_DRAWN));
    }
  }, [loaded]);
  const [focusConflict, setFocusConflict] = useState<FocusRequest | null>(null);
  const focusSerial = useRef(0);
  useSectionIntent(props, (intent) => {
    if (intent.kind === 'showConflicts')
      setFocusConflict({ conflictId: intent.conflictId, serial: ++focusSerial.current });
  });
  return (
    <div class={firstVisit ? 'dashboard is-first-visit' : 'dashboard'} data-loaded={loaded}>
      <CounterCards counters={data?.counters ?? null} histories={data?.histories ?? null} />
      <div class="dashboard-columns">
        <RecentDocuments documents={data?.recent ?? null} />
        <div class="dashboard-side">
          <SyncPanel
            sync={sync}
            conflicts={conflicts}
            onConflictResolved={onConflictResolved}
            focusConflict={focusConflict}
          />
          <StockAlerts alerts={stockAlerts} />
        </div>
      </div>
      <MaturityCalendar
        calendar={data?.calendar ?? null}
        onStatusTransition={onStatusTransition}
        onViewInvoice={props.onViewInvoice}
      />
    </div>
  );
}
