// @vitest-environment happy-dom
// The first-run screen with its outside calls scripted: polling every 2 s with one token per attempt,
// the address shown when no browser opens, the hand-over after success, and a failed first run.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../data/settings';
import { MemoryStorage } from '../testing/memoryStorage';
import type { SignInResult } from './cloud';
import { takeHeldRenumberings } from './renumbering';
import { SetupScreen, type SetupServices } from './SetupScreen';

const SIGNED_IN: SignInResult = {
  success: true,
  user: { id: 'u1' },
  workspace: { id: 'ws-1', name: 'Atlas' },
};

let container: HTMLElement;
let storage: MemoryStorage;

function services(overrides: Partial<SetupServices> = {}) {
  const outcomes: SignInResult[] = [];
  const calls = { polls: [] as string[], opened: [] as string[], synced: [] as string[] };
  const value: SetupServices = {
    signInPageUrl: (token) => Promise.resolve(`http://cloud.test/desktop-auth/init?token=${token}`),
    openInBrowser: (url) => {
      calls.opened.push(url);
      return Promise.resolve();
    },
    fetchSignInOutcome: (token) => {
      calls.polls.push(token);
      return Promise.resolve(outcomes.shift() ?? { success: false });
    },
    seed: (result) => Promise.resolve(result.workspace?.id ?? ''),
    runSync: (workspaceId, onProgress) => {
      calls.synced.push(workspaceId);
      onProgress('done', 100);
      return Promise.resolve({ timestamp: '2026-05-01T10:00:00.000Z', renumbered: [], conflicts: 0 });
    },
    ...overrides,
  };
  return { value, calls, outcomes };
}

async function mount(setup: SetupServices, onComplete = vi.fn()) {
  await act(() => {
    render(
      <SetupScreen services={setup} settings={new LocalSettings(storage)} onComplete={onComplete} />,
      container,
    );
  });
  return onComplete;
}

const state = () => container.querySelector('[data-setup-state]')?.getAttribute('data-setup-state');
const press = async (selector: string) => {
  await act(async () => {
    (container.querySelector(selector) as HTMLButtonElement).click();
    await vi.advanceTimersByTimeAsync(0);
  });
};
const wait = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

beforeEach(() => {
  vi.useFakeTimers();
  storage = new MemoryStorage();
  container = document.createElement('div');
  document.body.appendChild(container);
});

afterEach(() => {
  render(null, container);
  container.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('SetupScreen', () => {
  it('polls every 2 seconds, with a new token for an attempt after a cancel', async () => {
    const { value, calls } = services();
    await mount(value);
    await press('.setup-sign-in');
    expect(state()).toBe('authorizing');
    await wait(1_999);
    expect(calls.polls).toHaveLength(0);
    await wait(1);
    expect(calls.polls).toHaveLength(1);
    expect(calls.polls[0]).toMatch(/^[0-9a-f]{32}$/);

    await press('.secondary-button');
    expect(state()).toBe('idle');
    await wait(10_000);
    expect(calls.polls).toHaveLength(1);

    await press('.setup-sign-in');
    await wait(4_000);
    expect(calls.polls.slice(1)).toEqual([calls.polls[1], calls.polls[1]]);
    expect(calls.polls[1]).not.toBe(calls.polls[0]);
    expect(calls.opened[1]).toContain(calls.polls[1]);
  });

  it('shows the address when no browser opens, keeps polling and hands over one second after success', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { value, calls, outcomes } = services({
      openInBrowser: () => Promise.reject(new Error('no handler for https')),
    });
    const onComplete = await mount(value);
    await press('.setup-sign-in');
    expect(container.querySelector('.setup-manual-url')?.textContent).toMatch(
      /^http:\/\/cloud\.test\/desktop-auth\/init\?token=[0-9a-f]{32}$/,
    );
    await wait(6_000);
    expect(calls.polls).toHaveLength(3);

    outcomes.push(SIGNED_IN);
    await wait(2_000);
    expect(state()).toBe('success');
    expect(container.querySelector('.setup-progress-message')?.textContent).toBe('Sync Completed!');
    expect(container.querySelector('.setup-progress-percent')?.textContent).toBe('100%');
    expect(storage.getItem(SETTING_KEYS.setupCompleted)).toBe('true');
    expect(storage.getItem(SETTING_KEYS.activeWorkspaceId)).toBe('ws-1');
    await wait(999);
    expect(onComplete).not.toHaveBeenCalled();
    await wait(1);
    expect(onComplete).toHaveBeenCalledWith('ws-1');
    await wait(10_000);
    expect(calls.polls).toHaveLength(4);
  });

  it("keeps the first run's renumbered documents for the main layout that the hand-over reloads into", async () => {
    const renumbered = [{ kind: 'invoices', id: 'inv-9', from: 'FAC-2026-0042', to: 'FAC-2026-0043' }];
    const { value, outcomes } = services({
      runSync: () => Promise.resolve({ timestamp: '2026-05-01T10:00:00.000Z', renumbered, conflicts: 0 }),
    });
    await mount(value);
    await press('.setup-sign-in');
    outcomes.push(SIGNED_IN);
    await wait(2_000);
    expect(state()).toBe('success');
    expect(takeHeldRenumberings(window.sessionStorage)).toEqual(renumbered);
  });

  it('returns to the first face with the failure when the first run fails, and retries on the approved sign-in', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { value, outcomes, calls } = services({
      runSync: () => Promise.reject(new Error('Sync server responded with error: down')),
    });
    const onComplete = await mount(value);
    outcomes.push(SIGNED_IN);
    await press('.setup-sign-in');
    await wait(2_000);
    expect(state()).toBe('idle');
    expect(container.querySelector('.setup-error')?.textContent).toBe(
      'Error: Sync server responded with error: down',
    );
    expect(storage.getItem(SETTING_KEYS.setupCompleted)).toBeNull();
    await wait(5_000);
    expect(onComplete).not.toHaveBeenCalled();

    outcomes.push(SIGNED_IN);
    await press('.setup-sign-in');
    await wait(2_000);
    expect(calls.opened[1]).toBe(calls.opened[0]);
  });
});
