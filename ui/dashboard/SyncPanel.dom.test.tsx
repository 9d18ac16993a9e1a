// @vitest-environment happy-dom
// The synchronisation panel driven by the shell's scheduler over the real bridge and a real local cloud
// service: each face it can show comes from a real run's outcome, not from a state written by hand.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';

import { CloudService } from '../../e2e/support/cloud';
import { invoke } from '../data/invoke';
import { LocalSettings, SETTING_KEYS } from '../data/settings';
import { resetSharedHandle } from '../data/sql';
import { LanguageProvider } from '../i18n/language';
import { fetchSignInOutcome, newSignInToken, type SyncOutcome } from '../sync/cloud';
import type { ConflictsState } from '../sync/conflicts/useConflicts';
import {
  browserEnvironment,
  OFFLINE_NOTICE,
  type SchedulerEnvironment,
  useSyncScheduler,
} from '../sync/scheduler';
import { seedSignedInRows } from '../sync/seeding';
import { type Harness, harnessAvailable } from '../testing/harness';
import { MemoryStorage } from '../testing/memoryStorage';
import { startDomHarness } from '../testing/domHarness';
import { syncTimeText } from './display';
import { SyncPanel } from './SyncPanel';

const NO_CONFLICTS: ConflictsState = {
  conflicts: [],
  loadError: null,
  resolving: null,
  resolve: () => Promise.resolve(),
};

describe.skipIf(!harnessAvailable())('the synchronisation panel', () => {
  let cloud: CloudService;
  let harness: Harness;
  let container: HTMLElement;
  let settings: LocalSettings;
  let online = true;
  const faces: string[] = [];

  function Panel({ workspaceId, env }: { workspaceId: string; env: SchedulerEnvironment }) {
    const sync = useSyncScheduler(workspaceId, undefined, env);
    return <SyncPanel sync={sync} conflicts={NO_CONFLICTS} onConflictResolved={() => undefined} />;
  }

  const $ = (selector: string) => container.querySelector<HTMLElement>(selector);
  const face = () => $('[data-sync-face]')?.getAttribute('data-sync-face');
  const settle = async (until: () => boolean) => {
    for (let round = 0; round < 500 && !until(); round++) {
      await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    }
    expect(until(), `faces ${faces.join(', ')}; ${$('[role="alert"]')?.textContent ?? ''}`).toBe(true);
  };

  beforeAll(async () => {
    cloud = await CloudService.start();
    resetSharedHandle();
    harness = await startDomHarness({ env: { ZELLIVANT_CLOUD_URL: cloud.url } });
    settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: 'fr' }));
    container = document.createElement('div');
    document.body.appendChild(container);
  }, 30_000);

  afterAll(async () => {
    container.remove();
    await harness?.stop();
    await cloud?.stop();
  });

  it('shows a run in flight, its success, a failed run and an offline machine', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const workspaceId = await seedSignedInRows(await fetchSignInOutcome(newSignInToken()));
    // The host's own run; the page's progress events have no listener in the harness.
    const outcomes: SyncOutcome[] = [];
    const env: SchedulerEnvironment = {
      ...browserEnvironment(settings),
      runSync: async (id) => {
        const outcome = await invoke<SyncOutcome>('cloud_sync', {
          workspaceId: id,
          runId: `panel-${outcomes.length}`,
        });
        outcomes.push(outcome);
        return outcome;
      },
      isOnline: () => online,
    };
    const watcher = new MutationObserver(() => {
      const now = face();
      if (now && faces.at(-1) !== now) faces.push(now);
    });
    watcher.observe(container, { subtree: true, childList: true, attributes: true });

    await act(() => {
      render(
        <LanguageProvider settings={settings}>
          <Panel workspaceId={workspaceId} env={env} />
        </LanguageProvider>,
        container,
      );
    });
    // Never synchronised: no time yet. The first run starts on its own, and while it runs the button waits.
    expect($('.dashboard-sync-time')?.textContent).toBe('Jamais');
    await settle(() => face() === 'syncing');
    expect($('.dashboard-sync-now')?.hasAttribute('disabled')).toBe(true);
    expect($('.dashboard-sync-status')?.textContent).toBe('Mise à jour du cache...');

    await settle(() => face() === 'synced');
    const synced = outcomes[0]?.timestamp ?? '';
    expect($('.dashboard-sync-time')?.textContent).toBe(syncTimeText(synced, 'fr'));
    expect($('.dashboard-sync-status')?.textContent).toBe('Synchronisé hors ligne');
    expect($('[role="alert"]')).toBeNull();
    // Before the first run the panel has nothing to report against: it shows the quiet face.
    expect(faces.slice(0, 3)).toEqual(['synced', 'syncing', 'synced']);

    // The service gone: the host's own reason is shown, and the last success stays.
    await cloud.stop();
    await act(() => $('.dashboard-sync-now')?.click());
    await settle(() => face() === 'failed');
    expect($('.dashboard-sync-status')?.textContent).toBe('Erreur / Désynchronisé');
    expect($('[role="alert"]')?.textContent).not.toBe('');
    expect($('.dashboard-sync-time')?.textContent).toBe(syncTimeText(synced, 'fr'));
    expect($('.dashboard-sync-now')?.hasAttribute('disabled')).toBe(false);

    // Offline: no run at all, and the panel says why.
    online = false;
    await act(() => $('.dashboard-sync-now')?.click());
    await settle(() => $('[role="alert"]')?.textContent === OFFLINE_NOTICE);
    expect(face()).toBe('failed');
    watcher.disconnect();
    await act(() => render(null, container));
  }, 60_000);
});
