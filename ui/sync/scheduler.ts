// When synchronisation runs: at start and on every workspace change, every 30 seconds, when the machine
// comes back online, and when the user asks. One run at a time; a request during a run does nothing.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { select } from '../data/sql';
import { LocalSettings } from '../data/settings';
import { runSync, type SyncOutcome } from './cloud';

export const SYNC_INTERVAL_MS = 30_000;
export const OFFLINE_NOTICE =
  'Device is currently offline. Synchronization will resume when connection is restored.';

export interface SyncState {
  syncing: boolean;
  error: string | null;
  lastSyncedAt: string | null;
  /** The workspace's open conflicts as the last successful run counted them; null before the first. */
  conflicts: number | null;
  syncNow(): Promise<void>;
}

/** What the scheduler needs from the world, so that tests can drive its clock and network. */
export interface SchedulerEnvironment {
  runSync(workspaceId: string): Promise<SyncOutcome>;
  /** The workspace's watermark from the database; rejects when the database cannot be read. */
  loadWatermark(workspaceId: string): Promise<string | null>;
  storedWatermark(workspaceId: string): string | null;
  isOnline(): boolean;
  /** Calls `callback` whenever the machine comes back online; returns the way to stop. */
  onOnline(callback: () => void): () => void;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

type Snapshot = Omit<SyncState, 'syncNow'>;

export class SyncScheduler {
  private state: Snapshot = { syncing: false, error: null, lastSyncedAt: null, conflicts: null };
  private inFlight = false;
  private workspaceId = '';
  private timer: unknown = null;
  private stopOnline: (() => void) | null = null;
  private readonly listeners = new Set<(state: Snapshot) => void>();
  private readonly outcomeListeners = new Set<(outcome: SyncOutcome) => void>();

  constructor(private readonly env: SchedulerEnvironment) {}

  get snapshot(): Snapshot {
    return this.state;
  }

  subscribe(listener: (state: Snapshot) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Hears every successful run's outcome (its renumbered documents, for instance); returns the way to stop. */
  onOutcome(listener: (outcome: SyncOutcome) => void): () => void {
    this.outcomeListeners.add(listener);
    return () => this.outcomeListeners.delete(listener);
  }

  /** Starts (or restarts, for another workspace): watermark, a run now, a run every 30 s and on reconnection. */
  start(workspaceId: string): void {
    this.stop();
    this.workspaceId = workspaceId;
    void this.loadWatermark(workspaceId).then(() => this.syncNow());
    this.timer = this.env.setInterval(() => void this.syncNow(), SYNC_INTERVAL_MS);
    this.stopOnline = this.env.onOnline(() => {
      if (this.workspaceId !== '') void this.syncNow();
    });
  }

  stop(): void {
    if (this.timer !== null) this.env.clearInterval(this.timer);
    this.timer = null;
    this.stopOnline?.();
    this.stopOnline = null;
  }

  async syncNow(): Promise<void> {
    if (this.inFlight) return;
    if (!this.env.isOnline()) {
      this.update({ error: OFFLINE_NOTICE });
      return;
    }
    this.inFlight = true;
    this.update({ syncing: true, error: null });
    try {
      const outcome = await this.env.runSync(this.workspaceId);
      this.update({ lastSyncedAt: outcome.timestamp, conflicts: outcome.conflicts });
      for (const listener of this.outcomeListeners) listener(outcome);
    } catch (failure) {
      console.error('Synchronization failed:', failure);
      this.update({ error: failureText(failure) });
    } finally {
      this.inFlight = false;
      this.update({ syncing: false });
    }
  }

  private async loadWatermark(workspaceId: string): Promise<void> {
    let watermark: string | null;
    try {
      watermark = await this.env.loadWatermark(workspaceId);
    } catch (failure) {
      console.error('Failed to load last sync timestamp from SQLite:', failure);
      watermark = this.env.storedWatermark(workspaceId);
    }
    if (this.workspaceId === workspaceId) this.update({ lastSyncedAt: watermark });
  }

  private update(change: Partial<Snapshot>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener(this.state);
  }
}

function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

async function watermarkFromDatabase(workspaceId: string): Promise<string | null> {
  const rows = await select<{ last_synced_at: string | null }>(
    'SELECT last_synced_at FROM workspaces WHERE id = $1',
    [workspaceId],
  );
  return rows[0]?.last_synced_at ?? null;
}

/** The page's real surroundings: the host's runs, the database, the web view's network state and timers. */
export function browserEnvironment(settings: LocalSettings = new LocalSettings()): SchedulerEnvironment {
  return {
    runSync: (workspaceId) => runSync(workspaceId, undefined, settings),
    loadWatermark: watermarkFromDatabase,
    storedWatermark: (workspaceId) => settings.lastSyncedAt(workspaceId),
    isOnline: () => navigator.onLine,
    onOnline: (callback) => {
      window.addEventListener('online', callback);
      return () => window.removeEventListener('online', callback);
    },
    setInterval: (callback, ms) => window.setInterval(callback, ms),
    clearInterval: (handle) => window.clearInterval(handle as number),
  };
}

/**
 * The shell's synchronisation state for the current workspace, for as long as the shell lives;
 * `onOutcome` hears each successful run's outcome.
 */
export function useSyncScheduler(
  workspaceId: string,
  onOutcome?: (outcome: SyncOutcome) => void,
  env?: SchedulerEnvironment,
): SyncState {
  const scheduler = useMemo(() => new SyncScheduler(env ?? browserEnvironment()), [env]);
  const [state, setState] = useState(scheduler.snapshot);
  useEffect(() => scheduler.subscribe(setState), [scheduler]);
  const latestOnOutcome = useRef(onOutcome);
  latestOnOutcome.current = onOutcome;
  useEffect(() => scheduler.onOutcome((outcome) => latestOnOutcome.current?.(outcome)), [scheduler]);
  useEffect(() => {
    scheduler.start(workspaceId);
    return () => scheduler.stop();
  }, [scheduler, workspaceId]);
  const syncNow = useMemo(() => () => scheduler.syncNow(), [scheduler]);
  return { ...state, syncNow };
}
