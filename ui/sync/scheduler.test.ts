import { describe, expect, it, vi } from 'vitest';

import type { SyncOutcome } from './cloud';
import { OFFLINE_NOTICE, SYNC_INTERVAL_MS, SyncScheduler, type SchedulerEnvironment } from './scheduler';

// A clock, a network switch and a run whose end the test decides.
function world(options: { watermark?: () => Promise<string | null> } = {}) {
  let now = 0;
  const timers: { at: number; every: number; run: () => void; id: number }[] = [];
  const onlineListeners = new Set<() => void>();
  const runs: {
    workspaceId: string;
    finish: (ts: string) => void;
    resolve: (outcome: SyncOutcome) => void;
    fail: (e: unknown) => void;
  }[] = [];
  let online = true;
  const env: SchedulerEnvironment = {
    runSync: (workspaceId) =>
      new Promise((resolve, fail) => {
        const finish = (timestamp: string) => resolve({ timestamp, renumbered: [], conflicts: 0 });
        runs.push({ workspaceId, finish, resolve, fail });
      }),
    loadWatermark: options.watermark ?? (() => Promise.resolve('2026-01-01T00:00:00.000Z')),
    storedWatermark: () => 'from-local-setting',
    isOnline: () => online,
    onOnline: (callback) => {
      onlineListeners.add(callback);
      return () => onlineListeners.delete(callback);
    },
    setInterval: (run, every) => {
      const timer = { at: now + every, every, run, id: timers.length + 1 };
      timers.push(timer);
      return timer.id;
    },
    clearInterval: (id) => {
      const index = timers.findIndex((t) => t.id === id);
      if (index >= 0) timers.splice(index, 1);
    },
  };
  return {
    env,
    runs,
    timerCount: () => timers.length,
    async advance(ms: number) {
      const until = now + ms;
      for (;;) {
        const next = timers.filter((t) => t.at <= until).sort((a, b) => a.at - b.at)[0];
        if (next === undefined) break;
        now = next.at;
        next.at += next.every;
        next.run();
        await settle();
      }
      now = until;
    },
    setOnline(value: boolean) {
      online = value;
      if (value) for (const listener of [...onlineListeners]) listener();
    },
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('SyncScheduler', () => {
  it('runs at start with the watermark loaded, then every 30 seconds, never two runs at once', async () => {
    const w = world();
    const scheduler = new SyncScheduler(w.env);
    scheduler.start('ws-1');
    await settle();
    expect(scheduler.snapshot.lastSyncedAt).toBe('2026-01-01T00:00:00.000Z');
    expect(w.runs.map((r) => r.workspaceId)).toEqual(['ws-1']);
    expect(scheduler.snapshot.syncing).toBe(true);

    // The timer and the user both ask while the first run is in flight: nothing is queued.
    await w.advance(SYNC_INTERVAL_MS);
    await scheduler.syncNow();
    expect(w.runs).toHaveLength(1);

    w.runs[0]!.finish('2026-01-02T00:00:00.000Z');
    await settle();
    expect(scheduler.snapshot).toEqual({
      syncing: false,
      error: null,
      lastSyncedAt: '2026-01-02T00:00:00.000Z',
      conflicts: 0,
    });

    await w.advance(SYNC_INTERVAL_MS - 1);
    expect(w.runs).toHaveLength(1);
    await w.advance(1);
    expect(w.runs).toHaveLength(2);
    scheduler.stop();
    expect(w.timerCount()).toBe(0);
  });

  it('reports a failure verbatim, clears it when the next run starts, and keeps the watermark', async () => {
    const w = world();
    const scheduler = new SyncScheduler(w.env);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    scheduler.start('ws-1');
    await settle();
    w.runs[0]!.fail(new Error('Sync server responded with error: nope'));
    await settle();
    expect(scheduler.snapshot.error).toBe('Sync server responded with error: nope');
    expect(scheduler.snapshot.lastSyncedAt).toBe('2026-01-01T00:00:00.000Z');

    void scheduler.syncNow();
    expect(scheduler.snapshot.error).toBeNull();
    w.runs[1]!.fail('plain text failure');
    await settle();
    expect(scheduler.snapshot.error).toBe('plain text failure');
    scheduler.stop();
  });

  it('shows the offline notice without a request, and runs when the machine is back online', async () => {
    const w = world();
    const scheduler = new SyncScheduler(w.env);
    w.setOnline(false);
    scheduler.start('ws-1');
    await settle();
    expect(w.runs).toHaveLength(0);
    expect(scheduler.snapshot.error).toBe(OFFLINE_NOTICE);

    w.setOnline(true);
    await settle();
    expect(w.runs).toHaveLength(1);
    expect(scheduler.snapshot.error).toBeNull();
    scheduler.stop();
  });

  it('takes the local setting when the database cannot be read, and restarts on a workspace change', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const w = world({ watermark: () => Promise.reject(new Error('database is locked')) });
    const scheduler = new SyncScheduler(w.env);
    scheduler.start('ws-1');
    await settle();
    expect(scheduler.snapshot.lastSyncedAt).toBe('from-local-setting');
    w.runs[0]!.finish('t1');
    await settle();

    scheduler.start('ws-2');
    await settle();
    expect(w.runs.map((r) => r.workspaceId)).toEqual(['ws-1', 'ws-2']);
    expect(w.timerCount()).toBe(1);
    scheduler.stop();
  });

  it('counts the conflicts and hands the outcome to its listeners after each successful run only', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const outcomes: SyncOutcome[] = [];
    const w = world();
    const scheduler = new SyncScheduler(w.env);
    const stopHearing = scheduler.onOutcome((outcome) => outcomes.push(outcome));
    scheduler.start('ws-1');
    await settle();
    expect(scheduler.snapshot.conflicts).toBeNull();

    const renumbered = [{ kind: 'invoices', id: 'inv-1', from: 'FAC-2026-0042', to: 'FAC-2026-0043' }];
    w.runs[0]!.resolve({ timestamp: 't1', renumbered, conflicts: 2 });
    await settle();
    expect(scheduler.snapshot.conflicts).toBe(2);
    expect(outcomes).toEqual([{ timestamp: 't1', renumbered, conflicts: 2 }]);

    // A failed run says nothing about the conflicts: the last count stays, nobody hears an outcome.
    void scheduler.syncNow();
    w.runs[1]!.fail('Failed to fetch');
    await settle();
    expect(scheduler.snapshot.conflicts).toBe(2);
    expect(outcomes).toHaveLength(1);

    void scheduler.syncNow();
    w.runs[2]!.finish('t3');
    await settle();
    expect(scheduler.snapshot.conflicts).toBe(0);
    expect(outcomes).toHaveLength(2);

    stopHearing();
    void scheduler.syncNow();
    w.runs[3]!.finish('t4');
    await settle();
    expect(outcomes).toHaveLength(2);
    scheduler.stop();
  });
});
