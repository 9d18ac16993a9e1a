// The header's language switch: a compact button showing the current code, opening a two-entry menu. It follows
// the menu-button pattern (arrow keys move between entries, Enter or Space chooses, Escape closes and gives the
// focus back to the button) so the language can be changed without a mouse.

import { Check, Globe } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { BritishFlag, FrenchFlag } from './flags';
import { useLanguage, type Lang } from './language';
import './language-picker.css';

export interface LanguageOption {
  code: Lang;
  /** The language's own name, so a reader finds it whatever the current language. */
  name: string;
  flag: () => JSX.Element;
}

export const LANGUAGE_OPTIONS: readonly LanguageOption[] = [
  { code: 'fr', name: 'Français', flag: FrenchFlag },
  { code: 'en', name: 'English', flag: BritishFlag },
];

// Bilingual on purpose: whoever cannot read the current language still finds the switch.
export const LANGUAGE_PICKER_TOOLTIP = 'Choisir la langue / Choose language';

export function LanguagePicker(): JSX.Element {
  const { lang, setLang } = useLanguage();
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const itemRefs = useRef<(HTMLButtonElement | null)[]>([]);

  const currentIndex = Math.max(
    0,
    LANGUAGE_OPTIONS.findIndex((option) => option.code === lang),
  );

  const focusItem = (index: number) => {
    const count = LANGUAGE_OPTIONS.length;
    itemRefs.current[((index % count) + count) % count]?.focus();
  };

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) buttonRef.current?.focus();
  };

  // Opening puts the focus on the current entry, as a radio menu should.
  useEffect(() => {
    if (open) focusItem(currentIndex);
    // Only on opening: later moves belong to the keyboard.
  }, [open]);

  // A press anywhere outside closes the menu. Capture phase, so a handler below that stops propagation cannot
  // keep the menu open.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress, true);
    return () => document.removeEventListener('mousedown', onPress, true);
  }, [open]);

  const choose = (code: Lang) => {
    setLang(code);
    close(true);
  };

  const onButtonKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setOpen(true);
    }
  };

  const onMenuKeyDown = (event: KeyboardEvent) => {
    const focused = itemRefs.current.findIndex((item) => item === document.activeElement);
    const from = focused === -1 ? currentIndex : focused;
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        focusItem(from + 1);
        break;
      case 'ArrowUp':
        event.preventDefault();
        focusItem(from - 1);
        break;
      case 'Home':
        event.preventDefault();
        focusItem(0);
        break;
      case 'End':
        event.preventDefault();
        focusItem(LANGUAGE_OPTIONS.length - 1);
        break;
      case 'Enter':
      case ' ': {
        event.preventDefault();
        const option = LANGUAGE_OPTIONS[from];
        if (option) choose(option.code);
        break;
      }
      case 'Escape':
        event.preventDefault();
        event.stopPropagation();
        close(true);
        break;
      case 'Tab':
        // Leaving the menu with Tab closes it; the focus goes where Tab takes it.
        close(false);
        break;
    }
  };

  return (
    <div class="language-picker" ref={rootRef}>
      <button
        ref={buttonRef}
        type="button"
        class="language-picker-button"
        title={LANGUAGE_PICKER_TOOLTIP}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? 'language-picker-menu' : undefined}
        onClick={() => setOpen((wasOpen) => !wasOpen)}
        onKeyDown={onButtonKeyDown}
      >
        <Globe size={16} aria-hidden="true" />
        <span class="language-picker-code">{lang.toUpperCase()}</span>
      </button>
      {open && (
        <div
          id="language-picker-menu"
          class="language-picker-menu"
          role="menu"
          aria-label={LANGUAGE_PICKER_TOOLTIP}
          onKeyDown={onMenuKeyDown}
        >
          {LANGUAGE_OPTIONS.map((option, index) => {
            const current = option.code === lang;
            return (
              <button
                key={option.code}
                ref={(element) => {
                  itemRefs.current[index] = element;
                }}
                type="button"
                role="menuitemradio"
                aria-checked={current}
                tabIndex={-1}
                lang={option.code}
                class={current ? 'language-picker-item is-current' : 'language-picker-item'}
                onClick={() => choose(option.code)}
              >
                <span class="language-picker-flag" aria-hidden="true">
                  <option.flag />
                </span>
                <span class="language-picker-name">{option.name}</span>
                {current && <Check class="language-picker-check" size={16} aria-hidden="true" />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
