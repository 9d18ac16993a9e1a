// @vitest-environment happy-dom
// The palette as the user drives it: keys on the window, typing in the field, clicks. The search itself is
// held back by the test so that timing (the pause before a search, replies out of order, failures) can be
// played out exactly; what the search finds is covered against the real database beside it.

import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../../data/settings';
import { LanguageProvider } from '../../i18n/language';
import { MemoryStorage } from '../../testing/memoryStorage';
import type { SyncConflict } from '../../sync/conflicts/queries';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { CommandPalette, type CommandPaletteProps } from './CommandPalette';
import type * as SearchModule from './search';
import { fixedMatches, searchPalette, type PaletteItem } from './search';

vi.mock('./search', async (importOriginal) => ({
  ...(await importOriginal<typeof SearchModule>()),
  searchPalette: vi.fn(),
}));

interface PendingSearch {
  query: string;
  resolve(items: PaletteItem[]): void;
  reject(error: unknown): void;
}

let searches: PendingSearch[];
let container: HTMLElement;
let props: CommandPaletteProps;

function product(sku: string): PaletteItem {
  return {
    id: `prod-${sku}`,
    type: 'product',
    title: `Article ${sku}`,
    subtitle: `Produit SKU: ${sku}`,
    action: { kind: 'navigate', section: 'Products', value: sku },
  };
}

function mount(lang: 'fr' | 'en', isOpen = true): void {
  const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: lang }));
  void act(() => {
    render(h(LanguageProvider, { settings, children: h(CommandPalette, { ...props, isOpen }) }), container);
  });
}

function press(key: string): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  void act(() => {
    window.dispatchEvent(event);
  });
  return event;
}

function type(text: string): void {
  const input = field();
  void act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function wait(ms: number): void {
  void act(() => {
    vi.advanceTimersByTime(ms);
  });
}

async function settle(search: PendingSearch | undefined, outcome: PaletteItem[] | Error): Promise<void> {
  await act(async () => {
    if (outcome instanceof Error) search!.reject(outcome);
    else search!.resolve(outcome);
    await Promise.resolve();
  });
}

function conflict(id: number, label: string): SyncConflict {
  return {
    id,
    kind: 'invoices',
    rowId: `row-${id}`,
    direction: 'sent',
    reason: 'number_taken',
    detail: {},
    label,
    hasTheirs: false,
    createdAt: '2026-12-16 10:00:00',
  };
}

const field = () => container.querySelector<HTMLInputElement>('input')!;
const options = () => [...container.querySelectorAll<HTMLElement>('[role="option"]')];
const titles = () => options().map((option) => option.querySelector('.palette-item-title')!.textContent);
const selectedTitle = () => {
  const active = container.querySelector('[role="listbox"]')!.getAttribute('aria-activedescendant');
  return active === null
    ? null
    : container.querySelector(`[id="${active}"] .palette-item-title`)!.textContent;
};

beforeEach(() => {
  vi.useFakeTimers();
  searches = [];
  vi.mocked(searchPalette).mockImplementation(
    (query) => new Promise((resolve, reject) => searches.push({ query, resolve, reject })),
  );
  props = {
    isOpen: true,
    onClose: vi.fn(),
    onNavigate: vi.fn(),
    onTriggerSync: vi.fn(),
    onTriggerNewDoc: vi.fn(),
    onPrintLast: vi.fn(),
    onShowConflicts: vi.fn(),
  };
  container = document.createElement('div');
  document.body.appendChild(container);
});

afterEach(() => {
  void act(() => render(null, container));
  container.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('command palette', () => {
  it('shows nothing while closed', () => {
    mount('fr', false);
    expect(container.innerHTML).toBe('');
  });

  it('opens on the first commands with the field focused a moment later', () => {
    mount('fr');
    expect(container.querySelector('[role="dialog"]')).not.toBeNull();
    expect(field().placeholder).toBe('Tapez une commande (/new, /goto) ou recherchez...');
    expect(titles()).toEqual(
      fixedMatches('', 'fr')
        .slice(0, 8)
        .map((item) => item.title),
    );
    expect(selectedTitle()).toBe('Forcer la synchronisation');
    expect(options()[0]!.textContent).toContain('Entrée');
    expect(document.activeElement).not.toBe(field());
    wait(50);
    expect(document.activeElement).toBe(field());
  });

  it('moves the selection with wrap-around and runs the selected item with Enter, then closes', () => {
    mount('en');
    const up = press('ArrowUp');
    expect(up.defaultPrevented).toBe(true);
    expect(selectedTitle()).toBe('Go to Delivery Notes');
    expect(options()[7]!.getAttribute('aria-selected')).toBe('true');
    press('ArrowDown');
    expect(selectedTitle()).toBe('Force Database Sync');
    press('ArrowDown');
    press('ArrowDown');
    expect(press('Enter').defaultPrevented).toBe(true);
    expect(props.onTriggerNewDoc).toHaveBeenCalledWith('BON_LIVRAISON');
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    { how: 'Escape', act: () => press('Escape') },
    {
      how: 'a click on the backdrop',
      act: () => container.querySelector<HTMLElement>('.palette-backdrop')!.click(),
    },
  ])('closes on $how without running anything', ({ act: close }) => {
    mount('en');
    close();
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onTriggerSync).not.toHaveBeenCalled();
  });

  it('leaves Escape to a dialog opened over it', () => {
    const onCancel = vi.fn();
    const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: 'en' }));
    const dialog = h(ConfirmDialog, {
      open: true,
      title: 'Delete?',
      message: 'Sure?',
      confirmLabel: 'Delete',
      cancelLabel: 'Cancel',
      onConfirm: () => undefined,
      onCancel,
    });
    void act(() => {
      render(
        h(LanguageProvider, { settings, children: [h(CommandPalette, { ...props, isOpen: true }), dialog] }),
        container,
      );
    });
    press('Escape');
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it('searches once typing pauses, resets the selection and runs a clicked result', async () => {
    mount('fr');
    wait(50);
    await settle(searches[0], fixedMatches('', 'fr').slice(0, 8));
    press('ArrowDown');
    type('v');
    wait(30);
    type('vis');
    wait(49);
    expect(searches.map((search) => search.query)).toEqual(['']);
    wait(1);
    expect(searches.map((search) => search.query)).toEqual(['', 'vis']);
    await settle(searches[1], [product('VIS-440'), product('VIS-550')]);
    expect(titles()).toEqual(['Article VIS-440', 'Article VIS-550']);
    expect(selectedTitle()).toBe('Article VIS-440');
    void act(() => options()[1]!.click());
    expect(props.onNavigate).toHaveBeenCalledWith('Products', 'VIS-550');
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('never lets an older reply replace a newer one', async () => {
    mount('en');
    type('vis');
    wait(50);
    type('visa');
    wait(50);
    await settle(searches[1], [product('NEW')]);
    await settle(searches[0], [product('OLD')]);
    expect(titles()).toEqual(['Article NEW']);
  });

  it('keeps the list when the search fails, and logs why', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    mount('en');
    type('vis');
    wait(50);
    await settle(searches[0], [product('VIS-440')]);
    type('visa');
    wait(50);
    const failure = new Error('database is locked');
    await settle(searches[1], failure);
    expect(errors).toHaveBeenCalledWith('Command palette search error:', failure);
    expect(titles()).toEqual(['Article VIS-440']);
  });

  it('opens on the count of open conflicts, which leads to their list', () => {
    props.conflicts = [conflict(7, 'FAC-2026-0042'), conflict(8, 'Droguerie Zerktouni')];
    mount('fr');
    expect(titles()[0]).toBe('2 conflits de synchronisation');
    expect(titles().slice(1)).toEqual(
      fixedMatches('', 'fr')
        .slice(0, 8)
        .map((item) => item.title),
    );
    press('Enter');
    expect(props.onShowConflicts).toHaveBeenCalledWith(null);
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('says so when nothing matches, and Enter then does nothing', async () => {
    mount('en');
    type('zzz');
    wait(50);
    await settle(searches[0], []);
    expect(container.textContent).toContain('No matches found');
    expect(container.textContent).toContain('Try adjusting your search terms');
    press('ArrowDown');
    press('Enter');
    expect(props.onClose).not.toHaveBeenCalled();
    expect(props.onNavigate).not.toHaveBeenCalled();
  });
});
