// The shell's view of the current workspace's conflicts: read when the shell starts and after every run
// (the scheduler's count or watermark moves), and read again once a resolution has been stored. The
// dashboard's panel and the palette show the same list.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../../data/invoke';
import { loadConflicts, resolveConflict, type ResolveAction, type SyncConflict } from './queries';

export interface ConflictsState {
  conflicts: readonly SyncConflict[];
  /** The last read's failure text, or null. */
  loadError: string | null;
  /** The conflict being resolved, or null. */
  resolving: number | null;
  /** Resolves one conflict and reads the list again; rejects with the host's text (the list is read anyway). */
  resolve(id: number, action: ResolveAction): Promise<void>;
}

/** What the hook needs from the world; tests hand in their own. */
export interface ConflictSource {
  load(workspaceId: string): Promise<SyncConflict[]>;
  resolve(id: number, action: ResolveAction): Promise<void>;
}

const HOST_SOURCE: ConflictSource = { load: loadConflicts, resolve: resolveConflict };

/** `refreshKey` changes whenever a run has finished (its count or timestamp), which reads the list again. */
export function useSyncConflicts(
  workspaceId: string,
  refreshKey: unknown,
  source: ConflictSource = HOST_SOURCE,
): ConflictsState {
  const [conflicts, setConflicts] = useState<readonly SyncConflict[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [resolving, setResolving] = useState<number | null>(null);
  // Reads can overlap (a run ends while a resolution reloads); only the latest one may land.
  const lastRead = useRef(0);

  const reload = useCallback(async () => {
    const read = ++lastRead.current;
    try {
      const loaded = await source.load(workspaceId);
      if (read !== lastRead.current) return;
      setConflicts(loaded);
      setLoadError(null);
    } catch (failure) {
      if (read !== lastRead.current) return;
      console.error('[Sync] Failed to load the synchronisation conflicts:', failure);
      setLoadError(errorText(failure));
    }
  }, [workspaceId, source]);

  useEffect(() => {
    void reload();
  }, [reload, refreshKey]);

  const resolve = useCallback(
    async (id: number, action: ResolveAction) => {
      setResolving(id);
      try {
        await source.resolve(id, action);
      } finally {
        await reload();
        setResolving(null);
      }
    },
    [source, reload],
  );

  return { conflicts, loadError, resolving, resolve };
}
