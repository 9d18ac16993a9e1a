// SearchableSelect: the picker of every form — a button showing the chosen option that opens a list to
// choose from, searchable when it holds more than five options.

import { foldForSearch } from '../data/like';
import './widgets.css';

import { Check, ChevronDown, Search } from 'lucide-preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';

import { type Placement, placeNextTo } from './placement';
import { useDismiss } from './useDismiss';

export interface SelectOption {
  value: string;
  label: string;
  secondaryLabel?: string;
}

export interface SearchableSelectProps {
  options: readonly SelectOption[];
  /** The chosen option's value; one that matches no option shows the placeholder. */
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  id?: string;
  disabled?: boolean;
}

/** The search field appears when there are more options than this. */
export const SEARCH_THRESHOLD = 5;

/** The options whose label or secondary label contains `query`, ignoring case and accents. */
export function filterOptions(options: readonly SelectOption[], query: string): readonly SelectOption[] {
  const needle = foldForSearch(query);
  if (needle === '') return options;
  return options.filter(
    (option) =>
      foldForSearch(option.label).includes(needle) ||
      (option.secondaryLabel !== undefined && foldForSearch(option.secondaryLabel).includes(needle)),
  );
}

/** The closed select's text: the label with the secondary label in brackets. */
export function optionText(option: SelectOption): string {
  return option.secondaryLabel ? `${option.label} (${option.secondaryLabel})` : option.label;
}

export function SearchableSelect({
  options,
  value,
  onChange,
  placeholder = 'Select...',
  id,
  disabled = false,
}: SearchableSelectProps) {
  const [placement, setPlacement] = useState<Placement | null>(null);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const baseId = useId();
  const listId = `${baseId}-list`;

  const open = placement !== null;
  const chosen = options.find((option) => option.value === value);
  const searchable = options.length > SEARCH_THRESHOLD;
  const visible = open ? filterOptions(options, query) : [];
  const activeId = open && visible[active] !== undefined ? `${baseId}-option-${active}` : undefined;

  const close = (returnFocus: boolean) => {
    setPlacement(null);
    setQuery('');
    if (returnFocus) buttonRef.current?.focus({ preventScroll: true });
  };
  const show = () => {
    if (disabled || buttonRef.current === null) return;
    setActive(
      Math.max(
        options.findIndex((option) => option.value === value),
        0,
      ),
    );
    setPlacement(placeNextTo(buttonRef.current));
  };
  const choose = (option: SelectOption) => {
    close(true);
    onChange(option.value);
  };

  useDismiss(open, [rootRef], (reason) => close(reason === 'escape'));

  useEffect(() => {
    if (open && searchable) searchRef.current?.focus({ preventScroll: true });
  }, [open, searchable]);

  useEffect(() => {
    if (!open) return;
    listRef.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (disabled) return;
    if (!open) {
      if (event.key === 'Enter' || event.key === ' ' || event.key === 'ArrowDown') {
        event.preventDefault();
        show();
      }
      return;
    }
    const current = visible[active];
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        setActive(Math.min(active + 1, visible.length - 1));
        break;
      case 'ArrowUp':
        event.preventDefault();
        setActive(Math.max(active - 1, 0));
        break;
      case ' ':
        // A space typed in the search field is text.
        if (event.target === searchRef.current) return;
        event.preventDefault();
        if (current !== undefined) choose(current);
        break;
      case 'Enter':
        event.preventDefault();
        if (current !== undefined) choose(current);
        break;
      case 'Tab':
        close(false);
        break;
    }
  };

  return (
    <div class="select" ref={rootRef} onKeyDown={onKeyDown}>
      <button
        type="button"
        id={id}
        ref={buttonRef}
        class="select-button"
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open ? 'true' : 'false'}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={searchable ? undefined : activeId}
        disabled={disabled}
        onClick={() => (open ? close(false) : show())}
        // The button would otherwise click on the Space key's release and close what keydown opened.
        onKeyUp={(event) => event.key === ' ' && event.preventDefault()}
      >
        <span class={chosen ? 'select-value' : 'select-value select-placeholder'}>
          {chosen ? optionText(chosen) : placeholder}
        </span>
        <ChevronDown size={16} aria-hidden="true" class="select-chevron" />
      </button>
      {placement && (
        <div class={placement.above ? 'select-popover is-above' : 'select-popover'} style={placement.style}>
          {searchable && (
            <div class="select-search">
              <Search size={14} aria-hidden="true" />
              <input
                ref={searchRef}
                type="text"
                value={query}
                placeholder="Search..."
                aria-label="Search..."
                aria-controls={listId}
                aria-activedescendant={activeId}
                autocomplete="off"
                onInput={(event) => {
                  setQuery(event.currentTarget.value);
                  setActive(0);
                }}
              />
            </div>
          )}
          {visible.length === 0 ? (
            <div class="select-empty">No options found</div>
          ) : (
            <ul id={listId} ref={listRef} class="select-list" role="listbox">
              {visible.map((option, index) => (
                <li
                  key={option.value}
                  id={`${baseId}-option-${index}`}
                  data-index={index}
                  role="option"
                  aria-selected={option.value === value ? 'true' : 'false'}
                  class={index === active ? 'select-option is-active' : 'select-option'}
                  // Keep the focus in the search field or on the button.
                  onMouseDown={(event) => event.preventDefault()}
                  onMouseMove={() => index !== active && setActive(index)}
                  onClick={() => choose(option)}
                >
                  <span class="select-option-text">
                    <span class="select-option-label">{option.label}</span>
                    {option.secondaryLabel && (
                      <span class="select-option-secondary">{option.secondaryLabel}</span>
                    )}
                  </span>
                  {option.value === value && <Check size={16} aria-hidden="true" class="select-check" />}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
