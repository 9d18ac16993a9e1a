// @vitest-environment happy-dom

// The other widgets, through what can break between them: the date picker's stored value, Escape reaching
// only the newest layer, the modals' backdrop and focus, and the row menu's scroll rule.

import { render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ConfirmDialog } from './ConfirmDialog';
import { DatePicker } from './DatePicker';
import { RowActionsMenu } from './RowActionsMenu';
import { SearchableSelect } from './SearchableSelect';
import { SidePanel } from './SidePanel';

let container: HTMLElement;

async function mount(tree: ComponentChildren) {
  await act(() => {
    render(tree, container);
  });
}
async function fire(target: EventTarget, event: Event) {
  await act(() => {
    target.dispatchEvent(event);
  });
}
const escape = () => new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
const $ = <T extends Element = HTMLElement>(selector: string) => container.querySelector<T>(selector);

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
});

describe('DatePicker', () => {
  it('opens on the chosen month, stores the picked day as YYYY-MM-DD and closes', async () => {
    const onChange = vi.fn();
    await mount(<DatePicker value="2024-02-10" onChange={onChange} />);
    expect($('.datepicker-button')!.textContent).toBe(new Date(2024, 1, 10).toLocaleDateString());
    await act(() => $('.datepicker-button')!.click());
    expect($('.datepicker-title')!.textContent).toBe('February 2024');
    expect([...container.querySelectorAll('.datepicker-dayhead')].map((el) => el.textContent).join(' ')).toBe(
      'Su Mo Tu We Th Fr Sa',
    );
    expect($('.is-chosen')!.textContent).toBe('10');
    await act(() => $('[aria-label="Next month"]')!.click());
    expect($('.datepicker-title')!.textContent).toBe('March 2024');
    const day5 = [...container.querySelectorAll<HTMLElement>('.datepicker-day')].find(
      (el) => el.textContent === '5',
    )!;
    await act(() => day5.click());
    expect(onChange).toHaveBeenCalledWith('2024-03-05');
    expect($('.datepicker-popover')).toBeNull();
  });

  it('reads "Select date..." when empty and closes on a press outside', async () => {
    await mount(<DatePicker value="" onChange={() => {}} />);
    expect($('.datepicker-button')!.textContent).toBe('Select date...');
    await act(() => $('.datepicker-button')!.click());
    expect($('.datepicker-popover')).not.toBeNull();
    await fire(document.body, new MouseEvent('mousedown', { bubbles: true }));
    expect($('.datepicker-popover')).toBeNull();
  });
});

describe('modal layers', () => {
  it('Escape closes the select inside a side panel first, then the panel', async () => {
    const onClose = vi.fn();
    const options = [{ value: 'a', label: 'A' }];
    await mount(
      <SidePanel open title="Client" onClose={onClose}>
        <SearchableSelect options={options} value="" onChange={() => {}} />
      </SidePanel>,
    );
    await act(() => $<HTMLButtonElement>('[role="combobox"]')!.click());
    expect($('[role="listbox"]')).not.toBeNull();
    await fire(document.activeElement ?? document.body, escape());
    expect($('[role="listbox"]')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await fire(document.activeElement ?? document.body, escape());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('ConfirmDialog focuses cancel, cancels on the backdrop only, and gives the focus back', async () => {
    const before = document.createElement('button');
    document.body.append(before);
    before.focus();
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    const dialog = (open: boolean) => (
      <ConfirmDialog
        open={open}
        title="Delete?"
        message="This cannot be undone."
        confirmLabel="Delete"
        cancelLabel="Cancel"
        danger
        onConfirm={onConfirm}
        onCancel={onCancel}
      />
    );
    await mount(dialog(true));
    expect($('[role="dialog"]')!.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement?.textContent).toBe('Cancel');

    const press = async (target: Element) => {
      await fire(target, new MouseEvent('mousedown', { bubbles: true }));
      await fire(target, new MouseEvent('click', { bubbles: true }));
    };
    await press($('.dialog-message')!);
    expect(onCancel).not.toHaveBeenCalled();
    await press($('.widget-backdrop')!);
    expect(onCancel).toHaveBeenCalledTimes(1);

    await mount(dialog(false));
    expect(document.activeElement).toBe(before);
    before.remove();
  });
});

describe('RowActionsMenu', () => {
  it('leaves hidden items out, runs the chosen one, and closes on any scroll outside', async () => {
    const edit = vi.fn();
    const rowClick = vi.fn();
    await mount(
      <div onClick={rowClick}>
        <RowActionsMenu
          items={[
            { id: 'edit', label: 'Edit', onSelect: edit },
            { id: 'convert', label: 'Convert', onSelect: () => {}, hidden: true },
            { id: 'delete', label: 'Delete', onSelect: () => {}, danger: true },
          ]}
        />
      </div>,
    );
    const open = () => act(() => $<HTMLButtonElement>('.rowmenu-button')!.click());
    await open();
    expect([...container.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent)).toEqual([
      'Edit',
      'Delete',
    ]);
    await fire(document, new Event('scroll'));
    expect($('[role="menu"]')).toBeNull();

    await open();
    await fire($('[role="menu"]')!, new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    await fire($('[role="menu"]')!, new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    await fire($('[role="menu"]')!, new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(edit).toHaveBeenCalledTimes(1); // wrapped round from Delete back to Edit
    expect($('[role="menu"]')).toBeNull();
    expect(rowClick).not.toHaveBeenCalled();
  });
});
