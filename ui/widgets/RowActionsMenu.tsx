// RowActionsMenu: the "⋯" button of a table row opening a small menu of actions given as data; the menu
// sits at fixed coordinates beside the button so a scrolling table cannot clip it, and clicks on it do not
// reach the row.

import './widgets.css';

import { EllipsisVertical, type LucideIcon } from 'lucide-preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';

import { type Placement, placeNextTo } from './placement';
import { useDismiss } from './useDismiss';

export interface RowAction {
  /** Names the item in the page (`data-action`), for tests and for people reading the page. */
  id: string;
  label: string;
  icon?: LucideIcon;
  onSelect: () => void;
  /** Draws the item as a destructive action. */
  danger?: boolean;
  /** Leaves the item out. */
  hidden?: boolean;
  /** Shows the item dimmed; choosing it does nothing. */
  inert?: boolean;
  /** Draws a rule above the item, setting it apart from those before it. */
  separatorBefore?: boolean;
}

export interface RowActionsMenuProps {
  items: readonly RowAction[];
  /** Accessible name of the "⋯" button. */
  label?: string;
  disabled?: boolean;
  /** Where the menu opens for this button, when the list has its own rule; else beside it, as room allows. */
  place?: (button: Element) => Placement;
}

const ITEM_HEIGHT = 34;

export function RowActionsMenu({ items, label = 'Actions', disabled = false, place }: RowActionsMenuProps) {
  const [placement, setPlacement] = useState<Placement | null>(null);
  const [active, setActive] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const shown = items.filter((item) => !item.hidden);
  const open = placement !== null;

  const close = (returnFocus: boolean) => {
    setPlacement(null);
    if (returnFocus) buttonRef.current?.focus({ preventScroll: true });
  };
  const show = (first: number) => {
    if (buttonRef.current === null || shown.length === 0) return;
    setActive(first);
    setPlacement(
      place
        ? place(buttonRef.current)
        : placeNextTo(buttonRef.current, { align: 'end', minRoomBelow: shown.length * ITEM_HEIGHT + 16 }),
    );
  };
  const select = (item: RowAction) => {
    if (item.inert === true) return;
    // Close first, so that a dialog the action opens takes the focus from the button, and gives it back.
    close(true);
    item.onSelect();
  };

  useDismiss(open, [rootRef], (reason) => close(reason === 'escape'));

  useEffect(() => {
    if (!open) return;
    const items = menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]');
    items?.[active]?.focus({ preventScroll: true });
  }, [open, active]);

  const onMenuKeyDown = (event: KeyboardEvent) => {
    const count = shown.length;
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        setActive((active + 1) % count);
        break;
      case 'ArrowUp':
        event.preventDefault();
        setActive((active - 1 + count) % count);
        break;
      case 'Home':
        event.preventDefault();
        setActive(0);
        break;
      case 'End':
        event.preventDefault();
        setActive(count - 1);
        break;
      case 'Enter':
      case ' ': {
        event.preventDefault();
        const item = shown[active];
        if (item !== undefined) select(item);
        break;
      }
      case 'Tab':
        close(false);
        break;
    }
  };

  return (
    // Clicks stop here: opening the menu or choosing an item must not also count as a click on the row.
    <div class="rowmenu" ref={rootRef} onClick={(event) => event.stopPropagation()}>
      <button
        type="button"
        ref={buttonRef}
        class="widget-icon-button rowmenu-button"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open ? 'true' : 'false'}
        aria-controls={open ? menuId : undefined}
        disabled={disabled || shown.length === 0}
        onClick={() => (open ? close(false) : show(0))}
        onKeyDown={(event) => {
          if (open) return;
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            show(event.key === 'ArrowDown' ? 0 : shown.length - 1);
          }
        }}
      >
        <EllipsisVertical size={16} aria-hidden="true" />
      </button>
      {placement && (
        <div
          id={menuId}
          ref={menuRef}
          class="rowmenu-menu"
          role="menu"
          aria-label={label}
          style={placement.style}
          onKeyDown={onMenuKeyDown}
        >
          {shown.map((item, index) => {
            const Icon = item.icon;
            return (
              <button
                key={item.id}
                type="button"
                role="menuitem"
                data-action={item.id}
                tabIndex={index === active ? 0 : -1}
                class={`rowmenu-item${item.danger ? ' is-danger' : ''}${item.inert ? ' is-inert' : ''}${
                  item.separatorBefore ? ' has-separator' : ''
                }`}
                aria-disabled={item.inert ? 'true' : undefined}
                onMouseMove={() => index !== active && setActive(index)}
                onClick={() => select(item)}
              >
                {Icon && <Icon size={15} aria-hidden="true" />}
                <span>{item.label}</span>
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
