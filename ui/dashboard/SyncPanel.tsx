// The synchronisation panel: what the shell's scheduler is doing, when it last succeeded, a button to run
// it now (idle while a run is in flight), the last failure's text and the workspace's open conflicts.

import { CloudCog, RefreshCw } from 'lucide-preact';
import type { JSX } from 'preact';

import { useLanguage } from '../i18n/language';
import { ConflictList, type FocusRequest } from '../sync/conflicts/ConflictList';
import type { ResolveAction } from '../sync/conflicts/queries';
import type { ConflictsState } from '../sync/conflicts/useConflicts';
import type { SyncState } from '../sync/scheduler';
import { syncTimeText } from './display';

type SyncFace = 'syncing' | 'failed' | 'synced';

export function syncFace(sync: Pick<SyncState, 'syncing' | 'error'>): SyncFace {
  if (sync.syncing) return 'syncing';
  return sync.error !== null ? 'failed' : 'synced';
}

export interface SyncPanelProps {
  sync: SyncState;
  conflicts: ConflictsState;
  onConflictResolved: (action: ResolveAction) => void;
  focusConflict?: FocusRequest | null;
}

export function SyncPanel(props: SyncPanelProps): JSX.Element {
  const { lang, t } = useLanguage();
  const { sync } = props;
  const face = syncFace(sync);
  const status = { syncing: t.updatingCache, failed: t.errorDesynced, synced: t.syncedOffline }[face];
  return (
    <section class="dashboard-card dashboard-sync" data-sync-face={face} aria-busy={sync.syncing}>
      <div class="dashboard-card-head">
        <h2 class="dashboard-card-title">
          <CloudCog size={16} aria-hidden="true" />
          {t.dbSpoolerSync}
        </h2>
        {sync.syncing && (
          <span class="dashboard-syncing" role="status">
            {t.syncing}
          </span>
        )}
      </div>
      <dl class="dashboard-sync-facts">
        <div>
          <dt>{t.syncStatusLabel}</dt>
          <dd class={`dashboard-sync-status is-${face}`}>
            <span class="dashboard-sync-light" aria-hidden="true" />
            {status}
          </dd>
        </div>
        <div>
          <dt>{t.lastSyncedLabel}</dt>
          <dd class="dashboard-sync-time">
            {sync.lastSyncedAt === null ? t.lastSyncedNever : syncTimeText(sync.lastSyncedAt, lang)}
          </dd>
        </div>
      </dl>
      <button
        type="button"
        class="widget-button dashboard-sync-now"
        disabled={sync.syncing}
        onClick={() => void sync.syncNow()}
      >
        <RefreshCw size={15} aria-hidden="true" class={sync.syncing ? 'is-spinning' : undefined} />
        {t.syncCacheNow}
      </button>
      {sync.error !== null && (
        <p class="dashboard-sync-error" role="alert">
          {sync.error}
        </p>
      )}
      <ConflictList
        state={props.conflicts}
        onResolved={props.onConflictResolved}
        focusRequest={props.focusConflict ?? null}
      />
    </section>
  );
}
