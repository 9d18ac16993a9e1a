// @vitest-environment happy-dom

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { SearchableSelect, type SelectOption } from './SearchableSelect';

const FIVE: SelectOption[] = [
  { value: 'c1', label: 'Acme SARL', secondaryLabel: 'Casablanca' },
  { value: 'c2', label: 'Atlas Distribution', secondaryLabel: 'Rabat' },
  { value: 'c3', label: 'Bab Marrakech' },
  { value: 'c4', label: 'Souss Trading', secondaryLabel: 'AGADIR' },
  { value: 'c5', label: 'Rif Import' },
];
const SIX: SelectOption[] = [...FIVE, { value: 'c6', label: 'Oriental Gros', secondaryLabel: 'Oujda' }];

let container: HTMLElement;
let onChange: ReturnType<typeof vi.fn<(value: string) => void>>;

async function mount(options: SelectOption[], value = '') {
  await act(() => {
    render(<SearchableSelect options={options} value={value} onChange={onChange} id="client" />, container);
  });
}

const button = () => container.querySelector<HTMLButtonElement>('[role="combobox"]')!;
const search = () => container.querySelector<HTMLInputElement>('.select-search input');
const labels = () =>
  [...container.querySelectorAll('[role="option"] .select-option-label')].map((el) => el.textContent);
const isOpen = () => button().getAttribute('aria-expanded') === 'true';

async function open() {
  await act(() => button().click());
}
async function type(text: string) {
  await act(() => {
    const input = search()!;
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
async function key(target: Element, name: string) {
  await act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
  });
}

beforeEach(() => {
  onChange = vi.fn<(value: string) => void>();
  container = document.createElement('div');
  document.body.append(container);
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
  vi.restoreAllMocks();
});

describe('SearchableSelect', () => {
  it('shows the chosen label with the secondary label in brackets, else the placeholder', async () => {
    await mount(FIVE, 'c1');
    expect(button().textContent).toBe('Acme SARL (Casablanca)');
    await mount(FIVE, 'c3');
    expect(button().textContent).toBe('Bab Marrakech');
    await mount(FIVE, '');
    expect(button().textContent).toBe('Select...');
  });

  // Room below = innerHeight - bottom; above when that is under 250 and the room above (top) is larger.
  it.each([
    { height: 800, top: 100, bottom: 136, above: false, note: 'plenty of room below' },
    { height: 800, top: 514, bottom: 550, above: false, note: 'exactly 250 below' },
    { height: 800, top: 515, bottom: 551, above: true, note: '249 below, more above' },
    { height: 800, top: 700, bottom: 736, above: true, note: 'near the bottom' },
    { height: 300, top: 100, bottom: 136, above: false, note: 'little room anywhere, more below' },
    { height: 400, top: 182, bottom: 200, above: false, note: 'equal room: stays below' },
  ])('opens above: $above when $note', async ({ height, top, bottom, above }) => {
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(height);
    await mount(FIVE);
    vi.spyOn(button(), 'getBoundingClientRect').mockReturnValue(
      DOMRect.fromRect({ x: 40, y: top, width: 200, height: bottom - top }),
    );
    await open();
    const popover = container.querySelector<HTMLElement>('.select-popover')!;
    expect(popover.classList.contains('is-above')).toBe(above);
    if (above) expect(popover.style.bottom).toBe(`${height - top + 4}px`);
    else expect(popover.style.top).toBe(`${bottom + 4}px`);
  });

  it('has a search field only with more than five options', async () => {
    await mount(FIVE);
    await open();
    expect(search()).toBeNull();
    expect(labels()).toHaveLength(5);

    await act(() => button().click());
    await mount(SIX);
    await open();
    expect(search()?.placeholder).toBe('Search...');
    expect(labels()).toHaveLength(6);
  });

  it('filters on label and secondary label ignoring case, and says when nothing is left', async () => {
    await mount(SIX);
    await open();
    await type('ATLAS');
    expect(labels()).toEqual(['Atlas Distribution']);
    await type('agadir');
    expect(labels()).toEqual(['Souss Trading']);
    await type('ra');
    expect(labels()).toEqual(['Atlas Distribution', 'Bab Marrakech', 'Souss Trading']); // Rabat, Marrakech, Trading
    await type('zzz');
    expect(labels()).toEqual([]);
    expect(container.querySelector('.select-empty')?.textContent).toBe('No options found');
  });

  it.each([
    {
      how: 'a mouse press outside',
      act: (outside: Element) => outside.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })),
    },
    { how: 'a scroll outside', act: (outside: Element) => outside.dispatchEvent(new Event('scroll')) },
  ])('closes on $how and clears the search text', async ({ act: happen }) => {
    const outside = document.createElement('div');
    document.body.append(outside);
    await mount(SIX);
    await open();
    await type('atlas');

    // Presses and scrolls inside do not close it.
    await act(() => {
      container.querySelector('.select-list')!.dispatchEvent(new Event('scroll'));
      search()!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(isOpen()).toBe(true);

    await act(() => {
      happen(outside);
    });
    expect(isOpen()).toBe(false);
    expect(container.querySelector('.select-popover')).toBeNull();
    await open();
    expect(search()!.value).toBe('');
    expect(labels()).toHaveLength(6);
    outside.remove();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('chooses with the keyboard, ticks the chosen option, and Escape gives the focus back', async () => {
    await mount(FIVE, 'c2');
    button().focus();
    await key(button(), 'ArrowDown');
    expect(isOpen()).toBe(true);
    const ticked = container.querySelector('[aria-selected="true"]')!;
    expect(ticked.textContent).toContain('Atlas Distribution');
    expect(ticked.querySelector('svg')).not.toBeNull();
    expect(container.querySelectorAll('[role="option"] svg')).toHaveLength(1);

    await key(button(), 'ArrowDown');
    await key(button(), 'Enter');
    expect(onChange).toHaveBeenCalledWith('c3');
    expect(isOpen()).toBe(false);

    await key(button(), 'Enter');
    expect(isOpen()).toBe(true);
    await key(button(), 'Escape');
    expect(isOpen()).toBe(false);
    expect(document.activeElement).toBe(button());
  });

  it('chooses with the mouse', async () => {
    await mount(SIX, 'c1');
    await open();
    await type('oujda');
    await act(() => container.querySelector<HTMLElement>('[role="option"]')!.click());
    expect(onChange).toHaveBeenCalledWith('c6');
    expect(isOpen()).toBe(false);
  });
});
