// @vitest-environment happy-dom
// The conflicts list as the user works it: the count and each conflict's record, kind and reason in the
// chosen language, one press per resolution (and "take theirs" only where there is a version to take),
// the list read again afterwards with the focus kept in it, a refused resolution told, and the palette's
// request to focus a conflict.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../../data/settings';
import { LanguageProvider } from '../../i18n/language';
import { MemoryStorage } from '../../testing/memoryStorage';
import { clearToasts, currentToasts } from '../../widgets/toast';
import { ConflictList, type FocusRequest } from './ConflictList';
import type { ResolveAction, SyncConflict } from './queries';
import { type ConflictSource, useSyncConflicts } from './useConflicts';

const NUMBER_TAKEN: SyncConflict = {
  id: 1,
  kind: 'invoices',
  rowId: 'inv-1',
  direction: 'sent',
  reason: 'number_taken',
  detail: { number: 'FAC-2026-0042' },
  label: 'FAC-2026-0042',
  hasTheirs: false,
  createdAt: '2026-12-16 10:00:00',
};

const EDITED_ON_BOTH: SyncConflict = {
  id: 2,
  kind: 'clients',
  rowId: 'client-2',
  direction: 'received',
  reason: 'edited_on_both',
  detail: { columns: ['phone'] },
  label: 'Droguerie Zerktouni',
  hasTheirs: true,
  createdAt: '2026-12-16 09:00:00',
};

let container: HTMLElement;
let stored: SyncConflict[];
let resolved: [number, ResolveAction][];
let refuse: string | null;
let onResolved: ReturnType<typeof vi.fn<(action: ResolveAction) => void>>;

const source: ConflictSource = {
  load: () => Promise.resolve([...stored]),
  resolve: (id, action) => {
    // The bridge rejects with the host's bare text.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    if (refuse !== null) return Promise.reject(refuse);
    resolved.push([id, action]);
    stored = stored.filter((conflict) => conflict.id !== id);
    return Promise.resolve();
  },
};

function Panel(props: { focus: FocusRequest | null }) {
  const state = useSyncConflicts('ws-1', 'run-1', source);
  return <ConflictList state={state} onResolved={onResolved} focusRequest={props.focus} />;
}

async function mount(lang: 'fr' | 'en', focus: FocusRequest | null = null): Promise<void> {
  const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: lang }));
  await act(async () => {
    render(
      <LanguageProvider settings={settings}>
        <Panel focus={focus} />
      </LanguageProvider>,
      container,
    );
    await settle();
  });
}

/** Lets the reads and resolutions (a few promise steps each) finish inside the act. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Focus moves in an effect, which runs after the next paint; on a loaded machine that is after the act. */
const focusLandsOn = (item: () => HTMLElement | undefined) =>
  vi.waitFor(() => expect(document.activeElement).toBe(item()));

const items = () => [...container.querySelectorAll<HTMLElement>('.sync-conflict')];
const actions = (item: HTMLElement) =>
  [...item.querySelectorAll<HTMLButtonElement>('button')].map((button) => button.textContent);

async function press(item: HTMLElement, action: ResolveAction): Promise<void> {
  await act(async () => {
    item.querySelector<HTMLButtonElement>(`button[data-action="${action}"]`)!.click();
    await settle();
  });
}

beforeEach(() => {
  stored = [NUMBER_TAKEN, EDITED_ON_BOTH];
  resolved = [];
  refuse = null;
  onResolved = vi.fn<(action: ResolveAction) => void>();
  clearToasts();
  container = document.createElement('div');
  document.body.appendChild(container);
});

afterEach(() => {
  render(null, container);
  container.remove();
  clearToasts();
  vi.restoreAllMocks();
});

describe('conflicts list', () => {
  it('shows the count and each record with its kind and reason, in French and in English', async () => {
    await mount('fr');
    expect(container.querySelector('.sync-conflicts-count')!.textContent).toBe('2 conflits');
    const [first, second] = items();
    expect(first!.querySelector('.sync-conflict-name')!.textContent).toBe('FAC-2026-0042');
    expect(first!.querySelector('.sync-conflict-kind')!.textContent).toBe('Document');
    expect(first!.querySelector('.sync-conflict-reason')!.textContent).toBe(
      'Le numéro FAC-2026-0042 est déjà utilisé sur le service et n’a pas pu être remplacé',
    );
    expect(actions(first!)).toEqual(['Réessayer', 'Garder la mienne']);
    expect(actions(second!)).toEqual(['Réessayer', 'Garder la mienne', 'Prendre la leur']);

    render(null, container);
    await mount('en');
    expect(container.querySelector('.sync-conflicts-count')!.textContent).toBe('2 conflicts');
    expect(items()[1]!.querySelector('.sync-conflict-kind')!.textContent).toBe('Client');
    expect(actions(items()[1]!)).toEqual(['Retry', 'Keep mine', 'Take theirs']);
  });

  it('resolves with one press, reads the list again and keeps the focus in it', async () => {
    await mount('en');
    await press(items()[0]!, 'mine');
    expect(resolved).toEqual([[1, 'mine']]);
    expect(onResolved).toHaveBeenCalledWith('mine');
    expect(container.querySelector('.sync-conflicts-count')!.textContent).toBe('1 conflict');
    await focusLandsOn(() => items()[0]);
    expect(items()[0]!.dataset.conflictId).toBe('2');

    await press(items()[0]!, 'theirs');
    expect(resolved).toEqual([
      [1, 'mine'],
      [2, 'theirs'],
    ]);
    expect(container.querySelector('.sync-conflicts')).toBeNull();
  });

  it('tells a refused resolution and keeps the conflict listed', async () => {
    await mount('en');
    refuse = 'no such conflict';
    await press(items()[1]!, 'retry');
    expect(currentToasts().map((toast) => toast.text)).toEqual(['Error: no such conflict']);
    expect(onResolved).not.toHaveBeenCalled();
    expect(items()).toHaveLength(2);
    expect(items()[1]!.querySelector('button')!.disabled).toBe(false);
  });

  it('moves between conflicts with Up and Down, and focuses the one the palette asked for', async () => {
    await mount('en', { conflictId: 2, serial: 1 });
    await focusLandsOn(() => items()[1]);
    await act(() => {
      items()[1]!.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    });
    expect(document.activeElement).toBe(items()[0]);
    await act(() => {
      items()[0]!.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true }));
    });
    expect(document.activeElement).toBe(items()[1]);
  });
});
