// The overlay opened with Ctrl+K: one field that both runs fixed commands and finds products, clients and
// documents. The shell owns whether it is open and what each action does; the palette owns the query, the
// list and the selection.

import './palette.css';

import {
  CornerDownLeft,
  FileText,
  type LucideIcon,
  Package,
  Search,
  SearchX,
  Terminal,
  TriangleAlert,
  Users,
} from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';

import { useLanguage } from '../../i18n/language';
import type { SyncConflict } from '../../sync/conflicts/queries';
import { useDismiss } from '../../widgets/useDismiss';
import { performAction, type PaletteHandlers } from './commands';
import { buildResults, searchPalette, type PaletteItem, type PaletteItemType } from './search';
import { ENTER_HINT, PALETTE_TEXTS } from './texts';

export interface CommandPaletteProps extends PaletteHandlers {
  isOpen: boolean;
  onClose: () => void;
  /** The current workspace's open synchronisation conflicts, listed before the commands. */
  conflicts?: readonly SyncConflict[];
}

const NO_CONFLICTS: readonly SyncConflict[] = [];

/** Typing pauses shorter than this are one search, not one per key. */
const SEARCH_DELAY_MS = 50;
/** The field is focused once the panel is on screen, not while it is still being inserted. */
const FOCUS_DELAY_MS = 50;

const ICONS: Record<PaletteItemType, LucideIcon> = {
  command: Terminal,
  conflict: TriangleAlert,
  product: Package,
  client: Users,
  invoice: FileText,
};

export function CommandPalette(props: CommandPaletteProps): JSX.Element | null {
  const { isOpen, onClose, conflicts = NO_CONFLICTS } = props;
  const { lang } = useLanguage();
  const texts = PALETTE_TEXTS[lang];
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<PaletteItem[]>(() => buildResults('', lang, undefined, conflicts));
  const [selected, setSelected] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const idBase = useId();
  const listId = `${idBase}-results`;
  const optionId = (index: number) => `${idBase}-option-${index}`;

  useEffect(() => {
    if (!isOpen) return;
    setQuery('');
    setSelected(0);
    const timer = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isOpen]);

  useEffect(() => {
    if (!isOpen) return;
    // Replies can come back out of order; only the search for the query still on screen may land.
    let current = true;
    const timer = setTimeout(() => {
      searchPalette(query, lang, conflicts).then(
        (items) => {
          if (!current) return;
          setResults(items);
          setSelected((index) => (index < items.length ? index : 0));
        },
        // The list keeps what it showed; the failure itself has been logged with its statement already.
        (error: unknown) => console.error('Command palette search error:', error),
      );
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [isOpen, query, lang, conflicts]);

  const run = (item: PaletteItem) => {
    performAction(item.action, props);
    onClose();
  };

  // Escape goes through the shared layer stack, so it closes only the newest layer: a dialog opened over the
  // palette closes alone. The backdrop handles presses itself.
  const panelRef = useRef<HTMLDivElement>(null);
  useDismiss(isOpen, [panelRef], () => onClose(), 'modal');

  // The latest list, selection and action, so the key listener is added once per opening, not per render.
  const latest = useRef({ results, selected, run });
  latest.current = { results, selected, run };

  // On the window, so the keys work before the field has the focus; a scanner's Enter never gets here
  // because the scanner detector stops it while capturing. A key some layer above has already taken
  // (default prevented) is not the palette's.
  useEffect(() => {
    if (!isOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing || event.defaultPrevented) return;
      const { results: items, selected: index, run: runItem } = latest.current;
      const count = items.length;
      switch (event.key) {
        case 'ArrowDown':
          event.preventDefault();
          if (count > 0) setSelected((current) => (current + 1) % count);
          return;
        case 'ArrowUp':
          event.preventDefault();
          if (count > 0) setSelected((current) => (current - 1 + count) % count);
          return;
        case 'Enter': {
          event.preventDefault();
          const item = items[index];
          if (item !== undefined) runItem(item);
          return;
        }
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [isOpen]);

  useEffect(() => {
    if (!isOpen) return;
    listRef.current?.children[selected]?.scrollIntoView({ block: 'nearest' });
  }, [isOpen, selected, results]);

  if (!isOpen) return null;

  const activeId = selected < results.length ? optionId(selected) : undefined;

  return (
    <div class="palette-layer">
      <div class="palette-backdrop" onClick={onClose} />
      <div
        ref={panelRef}
        class="palette-panel"
        role="dialog"
        aria-modal="true"
        aria-label={texts.dialogLabel}
      >
        <div class="palette-search">
          <Search class="palette-search-icon" size={18} aria-hidden="true" />
          <input
            ref={inputRef}
            class="palette-input"
            type="text"
            value={query}
            placeholder={texts.placeholder}
            autocomplete="off"
            spellcheck={false}
            role="combobox"
            aria-expanded="true"
            aria-autocomplete="list"
            aria-controls={listId}
            aria-activedescendant={activeId}
            onInput={(event) => {
              setQuery(event.currentTarget.value);
              setSelected(0);
            }}
          />
          <kbd class="palette-key">ESC</kbd>
        </div>
        <ul
          ref={listRef}
          id={listId}
          class="palette-results"
          role="listbox"
          aria-label={texts.dialogLabel}
          aria-activedescendant={activeId}
        >
          {results.map((item, index) => {
            const Icon = ICONS[item.type];
            const isSelected = index === selected;
            return (
              <li
                key={`${index}:${item.id}`}
                id={optionId(index)}
                role="option"
                aria-selected={isSelected}
                class={isSelected ? 'palette-item palette-item-selected' : 'palette-item'}
                data-item-id={item.id}
                onClick={() => run(item)}
              >
                <span class={`palette-item-icon palette-item-icon-${item.type}`}>
                  <Icon size={16} aria-hidden="true" />
                </span>
                <span class="palette-item-text">
                  <span class="palette-item-title">{item.title}</span>
                  <span class="palette-item-subtitle">{item.subtitle}</span>
                </span>
                {isSelected && (
                  <span class="palette-item-enter">
                    {ENTER_HINT}
                    <CornerDownLeft size={14} aria-hidden="true" />
                  </span>
                )}
              </li>
            );
          })}
        </ul>
        {results.length === 0 && (
          <div class="palette-empty">
            <SearchX size={28} aria-hidden="true" />
            <p class="palette-empty-title">{texts.noMatches}</p>
            <p class="palette-empty-hint">{texts.noMatchesHint}</p>
          </div>
        )}
        <div class="palette-footer">
          <span>
            <kbd>↑↓</kbd> {texts.toNavigate}
          </span>
          <span>
            <kbd>↵</kbd> {texts.toSelect}
          </span>
          <kbd>Ctrl + K</kbd>
        </div>
      </div>
    </div>
  );
}
