// @vitest-environment happy-dom

import { h, render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../data/settings';
import { MemoryStorage } from '../testing/memoryStorage';
import { en, fr } from './dictionary';
import { LanguageProvider, useLanguage, type LanguageContextValue } from './language';
import { LanguagePicker } from './LanguagePicker';

let container: HTMLElement;

// Runs an update and flushes the renders and effects it causes before the next assertion.
function sync(update: () => void): void {
  void act(update);
}
let seen: LanguageContextValue | undefined;

function Probe() {
  seen = useLanguage();
  return null;
}

function mount(storage: MemoryStorage, children: ComponentChildren = h(Probe, null)) {
  sync(() => {
    render(h(LanguageProvider, { settings: new LocalSettings(storage), children }), container);
  });
}

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  document.documentElement.lang = '';
  seen = undefined;
});

afterEach(() => {
  sync(() => render(null, container));
  container.remove();
});

describe('LanguageProvider', () => {
  it.each([
    [{ [SETTING_KEYS.language]: 'en' }, 'en'],
    [{ [SETTING_KEYS.language]: 'fr' }, 'fr'],
    [{ [SETTING_KEYS.language]: 'ar' }, 'fr'],
    [{ [SETTING_KEYS.language]: 'FR' }, 'fr'],
    [{ [SETTING_KEYS.language]: 'EN' }, 'fr'],
    [{ [SETTING_KEYS.language]: '' }, 'fr'],
    [{}, 'fr'],
  ])('starts from the stored %o in %s', (stored, expected) => {
    mount(new MemoryStorage(stored));
    expect(seen?.lang).toBe(expected);
    expect(seen?.t).toBe(expected === 'en' ? en : fr);
    expect(document.documentElement.lang).toBe(expected);
  });

  it('applies and stores a chosen language, and only the two codes', () => {
    const storage = new MemoryStorage();
    mount(storage);
    sync(() => seen?.setLang('en'));
    expect(seen?.lang).toBe('en');
    expect(seen?.t.navSettings).toBe('Settings');
    expect(document.documentElement.lang).toBe('en');
    expect(storage.getItem(SETTING_KEYS.language)).toBe('en');

    sync(() => seen?.setLang('de' as 'fr'));
    expect(seen?.lang).toBe('en');
    expect(storage.getItem(SETTING_KEYS.language)).toBe('en');
  });

  it('reads the stored language only once', () => {
    const storage = new MemoryStorage({ [SETTING_KEYS.language]: 'en' });
    mount(storage);
    storage.setItem(SETTING_KEYS.language, 'fr');
    sync(() => seen?.setLang('en'));
    expect(seen?.lang).toBe('en');
  });

  it('refuses a hook used outside the provider', () => {
    expect(() => render(h(Probe, null), container)).toThrow(
      'useLanguage must be used within a LanguageProvider',
    );
  });
});

describe('LanguagePicker', () => {
  const button = () => container.querySelector<HTMLButtonElement>('.language-picker-button')!;
  const menu = () => container.querySelector<HTMLElement>('[role="menu"]');
  const items = () => [...container.querySelectorAll<HTMLButtonElement>('[role="menuitemradio"]')];
  const key = (target: Element, name: string) =>
    sync(() => {
      target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true }));
    });
  const click = (target: HTMLElement) => sync(() => target.click());

  function mountPicker(stored: Record<string, string> = {}) {
    const storage = new MemoryStorage(stored);
    mount(storage, [h(LanguagePicker, null), h(Probe, null)]);
    return storage;
  }

  it('shows the current code and lists French then English, the current one checked', () => {
    mountPicker();
    expect(button().title).toBe('Choisir la langue / Choose language');
    expect(button().textContent).toBe('FR');
    expect(button().getAttribute('aria-haspopup')).toBe('menu');
    expect(button().getAttribute('aria-expanded')).toBe('false');
    expect(menu()).toBeNull();

    click(button());
    expect(button().getAttribute('aria-expanded')).toBe('true');
    expect(items().map((item) => item.textContent)).toEqual(['Français', 'English']);
    expect(items().map((item) => item.querySelector('.language-picker-flag svg') !== null)).toEqual([
      true,
      true,
    ]);
    expect(items().map((item) => item.getAttribute('aria-checked'))).toEqual(['true', 'false']);
    expect(items()[0]!.querySelector('.language-picker-check')).not.toBeNull();
    expect(items()[1]!.querySelector('.language-picker-check')).toBeNull();
    expect(document.activeElement).toBe(items()[0]);
  });

  it('applies a clicked entry and closes', () => {
    const storage = mountPicker();
    click(button());
    click(items()[1]!);
    expect(menu()).toBeNull();
    expect(button().textContent).toBe('EN');
    expect(seen?.lang).toBe('en');
    expect(storage.getItem(SETTING_KEYS.language)).toBe('en');
  });

  it('closes on a press outside, not on one inside', () => {
    mountPicker();
    click(button());
    sync(() => {
      items()[1]!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(menu()).not.toBeNull();
    sync(() => {
      document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(menu()).toBeNull();
    expect(seen?.lang).toBe('fr');
  });

  it('works from the keyboard: arrows move, Enter chooses, Escape closes back to the button', () => {
    mountPicker({ [SETTING_KEYS.language]: 'en' });
    key(button(), 'ArrowDown');
    expect(document.activeElement).toBe(items()[1]);
    key(menu()!, 'ArrowDown');
    expect(document.activeElement).toBe(items()[0]);
    key(menu()!, 'Escape');
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(button());
    expect(seen?.lang).toBe('en');

    click(button());
    key(menu()!, 'ArrowUp');
    expect(document.activeElement).toBe(items()[0]);
    key(menu()!, 'Enter');
    expect(menu()).toBeNull();
    expect(seen?.lang).toBe('fr');
    expect(document.activeElement).toBe(button());

    click(button());
    key(menu()!, 'ArrowDown');
    key(menu()!, ' ');
    expect(seen?.lang).toBe('en');
  });
});
