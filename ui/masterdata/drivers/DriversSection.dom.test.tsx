// @vitest-environment happy-dom
// The drivers screen over the real SQL bridge: what the creation form keeps across closing, a save the
// database refuses, and a list read that fails.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { LocalSettings, SETTING_KEYS } from '../../data/settings';
import { LanguageProvider } from '../../i18n/language';
import { harnessAvailable, type Harness } from '../../testing/harness';
import { MemoryStorage } from '../../testing/memoryStorage';
import { startDomHarness } from '../../testing/domHarness';
import { DriversSection } from './DriversSection';

let container: HTMLElement;

async function mount(lang: 'fr' | 'en') {
  const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: lang }));
  await act(() => {
    render(
      <LanguageProvider settings={settings}>
        <DriversSection />
      </LanguageProvider>,
      container,
    );
  });
}

/** Lets the bridge's replies arrive and the renders they cause run. */
async function settle(until: () => boolean) {
  for (let round = 0; round < 100 && !until(); round++) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

const $ = <T extends Element = HTMLElement>(selector: string) => container.querySelector<T>(selector);
const names = () =>
  [...container.querySelectorAll('tbody tr[data-driver-id] td:first-child')].map((cell) => cell.textContent);
const fieldValues = () => [...container.querySelectorAll<HTMLInputElement>('form input')].map((i) => i.value);
const button = (text: string) =>
  [...container.querySelectorAll('button')].find((candidate) => candidate.textContent === text)!;

async function click(element: HTMLElement) {
  await act(() => element.click());
}
async function type(name: string, text: string) {
  await act(() => {
    const input = $<HTMLInputElement>(`input[name="${name}"]`)!;
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
async function submit() {
  await act(() => {
    $<HTMLFormElement>('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

describe.skipIf(!harnessAvailable())('the drivers screen', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startDomHarness();
  });
  afterAll(() => harness.stop());
  beforeEach(async () => {
    container = document.createElement('div');
    document.body.append(container);
    await execute('DELETE FROM livreurs');
    await execute('DELETE FROM workspaces');
    window.localStorage.clear();
  });
  afterEach(async () => {
    await act(() => render(null, container));
    container.remove();
    vi.restoreAllMocks();
  });

  it('keeps the typed values and the error across closing, and empties them only on a successful save', async () => {
    await mount('en');
    await click(button('+ Add Offline Driver'));
    await type('name', 'Karim Bennani');
    await type('phone', '   ');
    await submit();
    expect($('.ui-banner')?.textContent).toBe('Please fill out all fields.');

    await type('licensePlate', '12-A-3456');
    // No workspaces row yet: the database refuses the driver; the banner gives the cause after its sentence.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await submit();
    await settle(() => /FOREIGN KEY/.test($('.ui-banner')?.textContent ?? ''));
    expect($('.ui-banner')?.textContent).toBe('Failed to save driver. (FOREIGN KEY constraint failed)');

    await click(button('Cancel'));
    expect($('form')).toBeNull();
    await click(button('+ Add Offline Driver'));
    expect(fieldValues()).toEqual(['Karim Bennani', '   ', '12-A-3456']);
    expect($('.ui-banner')?.textContent).toBe('Failed to save driver. (FOREIGN KEY constraint failed)');

    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at)
       VALUES ('default_workspace', 'Personal Workspace', datetime('now'), datetime('now'))`,
    );
    await submit();
    await settle(() => names().length === 1);
    expect(names()).toEqual(['Karim Bennani']);
    expect(await select('SELECT workspace_id, phone FROM livreurs')).toEqual([
      { workspace_id: 'default_workspace', phone: '   ' },
    ]);
    await click(button('+ Add Offline Driver'));
    expect(fieldValues()).toEqual(['', '', '']);
    expect($('.ui-banner')).toBeNull();
  });

  it('keeps the rows it shows when a reload fails, and logs the failure', async () => {
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at)
       VALUES ('default_workspace', 'Personal Workspace', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO livreurs (id, workspace_id, name, is_active, created_at, updated_at)
       VALUES ('driver-1', 'default_workspace', 'Unknown Driver', 0, datetime('now'), datetime('now'))`,
    );
    await mount('fr');
    await settle(() => names().length === 1);
    expect($('tbody tr td:last-child')?.textContent).toBe('Inactif');

    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await execute('ALTER TABLE livreurs RENAME TO livreurs_away');
    try {
      await click(button('Réessayer'));
      await settle(() => errors.mock.calls.some((call) => call[0] === 'Error fetching drivers from SQLite:'));
    } finally {
      await execute('ALTER TABLE livreurs_away RENAME TO livreurs');
    }
    expect(errors).toHaveBeenCalledWith(
      'Error fetching drivers from SQLite:',
      expect.stringMatching(/no such table/),
    );
    expect(names()).toEqual(['Unknown Driver']);
  });
});
