// The synchronisation state the shell holds for the current workspace. The exchange with the cloud
// service is not wired in yet: this keeps the shape that the dashboard and the palette use.

import { useCallback, useState } from 'preact/hooks';

export interface SyncState {
  syncing: boolean;
  error: string | null;
  lastSyncedAt: string | null;
  syncNow(): Promise<void>;
}

export function useSyncScheduler(workspaceId: string): SyncState {
  const [state] = useState({ syncing: false, error: null, lastSyncedAt: null });
  const syncNow = useCallback(() => {
    console.info('[Sync] No cloud exchange in this build; workspace', workspaceId, 'stays local.');
    return Promise.resolve();
  }, [workspaceId]);
  return { ...state, syncNow };
}
