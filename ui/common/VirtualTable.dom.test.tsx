// @vitest-environment happy-dom
// The list table at a wholesaler's size: only the rows in view are in the page, the screen reader still
// hears the whole count and each row's place, the keyboard moves and opens a current row, and a
// highlighted row is brought into view.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  HIGHLIGHT_MS,
  HIGHLIGHT_SCROLL_DELAY_MS,
  OVERSCAN,
  ROW_HEIGHT,
  VirtualTable,
  type VirtualTableProps,
} from './VirtualTable';

interface Item {
  id: string;
  name: string;
}

const ITEMS: Item[] = Array.from({ length: 10_000 }, (_, index) => ({
  id: `i-${index}`,
  name: `Item ${index}`,
}));

let container: HTMLElement;

async function mount(overrides: Partial<VirtualTableProps<Item>> = {}) {
  const props: VirtualTableProps<Item> = {
    label: 'Items',
    columns: [{ header: 'Name' }, { header: 'Id' }],
    rowCount: ITEMS.length,
    rowAt: (index) => ITEMS[index],
    rowKey: (item) => item.id,
    rowAttributes: (item) => ({ 'data-item-id': item.id }),
    renderCells: (item) => (
      <>
        <td>{item.name}</td>
        <td>{item.id}</td>
      </>
    ),
    emptyText: 'Nothing here.',
    ...overrides,
  };
  await act(() => render(<VirtualTable {...props} />, container));
}

const table = () => container.querySelector<HTMLTableElement>('table')!;
const viewport = () => container.querySelector<HTMLDivElement>('.ui-table-viewport')!;
const drawnIndexes = () =>
  [...container.querySelectorAll('tbody tr[aria-rowindex]')].map((row) =>
    Number(row.getAttribute('aria-rowindex')),
  );
const press = (key: string) =>
  act(() => {
    table().dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
});

describe('the list table', () => {
  it('draws a window of rows while announcing all of them', async () => {
    await mount();
    expect(table().getAttribute('aria-rowcount')).toBe('10001');
    const drawn = drawnIndexes();
    expect(drawn[0]).toBe(2);
    expect(drawn.length).toBeLessThan(40);
    const spacer = container.querySelector<HTMLElement>('tbody .ui-table-spacer')!;
    expect(spacer.getAttribute('aria-hidden')).toBe('true');
    expect(spacer.getAttribute('style')).toContain(`${(ITEMS.length - drawn.length) * ROW_HEIGHT}px`);

    await act(() => {
      viewport().scrollTop = 5_000 * ROW_HEIGHT;
      viewport().dispatchEvent(new Event('scroll'));
    });
    const moved = drawnIndexes();
    expect(moved[0]).toBe(5_000 - OVERSCAN + 2);
    expect(container.querySelector('[data-item-id="i-5000"]')?.textContent).toBe('Item 5000i-5000');
    expect(container.querySelector('[data-item-id="i-0"]')).toBeNull();
  });
  it('says the count is not known while the rows are being counted, and draws those known', async () => {
    await mount({ rowCount: 100, rowCountKnown: false });
    expect(table().getAttribute('aria-rowcount')).toBe('-1');
    expect(table().getAttribute('aria-busy')).toBe('true');
    expect(drawnIndexes()[0]).toBe(2);
    await mount({ rowCount: ITEMS.length, rowCountKnown: true });
    expect(table().getAttribute('aria-rowcount')).toBe('10001');
    expect(table().hasAttribute('aria-busy')).toBe(false);
  });

  it('moves a current row with the keyboard and opens it with Enter', async () => {
    const onActivate = vi.fn();
    await mount({ onActivate });
    await press('ArrowDown');
    await press('ArrowDown');
    const current = () => document.getElementById(table().getAttribute('aria-activedescendant') ?? '');
    expect(current()?.getAttribute('data-item-id')).toBe('i-1');
    expect(current()?.getAttribute('aria-selected')).toBe('true');
    await press('ArrowUp');
    await press('Enter');
    expect(onActivate).toHaveBeenCalledWith(ITEMS[0]);

    await press('End');
    expect(viewport().scrollTop).toBeGreaterThan(9_000 * ROW_HEIGHT);
    expect(current()?.getAttribute('data-item-id')).toBe('i-9999');
    await press('Home');
    expect(current()?.getAttribute('data-item-id')).toBe('i-0');
  });

  describe('highlighting', () => {
    // The engine animates a smooth scroll; here it lands at once, and what was asked is kept.
    let glides: ScrollToOptions[];
    beforeEach(() => {
      vi.useFakeTimers();
      glides = [];
      vi.spyOn(HTMLElement.prototype, 'scrollTo').mockImplementation(function (
        this: HTMLElement,
        options?: ScrollToOptions | number,
      ) {
        if (typeof options !== 'object') return;
        glides.push(options);
        this.scrollTop = options.top ?? this.scrollTop;
      });
    });
    afterEach(() => {
      vi.useRealTimers();
      vi.restoreAllMocks();
    });

    const highlighted = () =>
      [...container.querySelectorAll('tr.is-highlighted')].map((row) => row.getAttribute('data-item-id'));
    const settle = (ms: number) =>
      act(() => {
        vi.advanceTimersByTime(ms);
      });
    const glide = async () => {
      await settle(HIGHLIGHT_SCROLL_DELAY_MS);
      await act(() => {
        viewport().dispatchEvent(new Event('scroll'));
      });
    };

    it('glides a highlighted row to the middle shortly after, marks it for four seconds, and again on a new request', async () => {
      await mount({ highlight: { index: 7_000, request: 1 } });
      await settle(HIGHLIGHT_SCROLL_DELAY_MS - 1);
      expect(viewport().scrollTop).toBe(0);
      await glide();
      expect(viewport().scrollTop).toBeGreaterThan(6_900 * ROW_HEIGHT);
      expect(glides.map((options) => options.behavior)).toEqual(['smooth']);
      expect(highlighted()).toEqual(['i-7000']);
      await settle(HIGHLIGHT_MS);
      expect(highlighted()).toEqual([]);

      // The same row asked for again is a new request: marked again.
      await mount({ highlight: { index: 7_000, request: 2 } });
      await glide();
      expect(highlighted()).toEqual(['i-7000']);
      // A re-render of that request is not.
      await settle(HIGHLIGHT_MS);
      await mount({ highlight: { index: 7_000, request: 2 } });
      await glide();
      expect(highlighted()).toEqual([]);
    });

    it('waits for a highlighted row asked for before the rows were counted', async () => {
      await mount({ rowCount: 0, highlight: { index: 7_000, request: 1 } });
      await mount({ highlight: { index: 7_000, request: 1 } });
      await glide();
      expect(highlighted()).toEqual(['i-7000']);
    });

    it('gives a row the element id it brings, for the current row too', async () => {
      await mount({ rowAttributes: (item) => ({ 'data-item-id': item.id, id: `row-${item.id}` }) });
      await press('ArrowDown');
      expect(table().getAttribute('aria-activedescendant')).toBe('row-i-0');
      expect(document.getElementById('row-i-0')?.getAttribute('aria-selected')).toBe('true');
    });
  });

  it('holds the place of rows not read yet, and says so when there are none', async () => {
    await mount({ rowCount: 3, rowAt: (index) => (index === 1 ? undefined : ITEMS[index]) });
    expect(container.querySelector('[aria-rowindex="3"]')?.getAttribute('aria-busy')).toBe('true');
    await mount({ rowCount: 0 });
    expect(container.querySelector('tbody td')?.textContent).toBe('Nothing here.');
    expect(table().getAttribute('aria-rowcount')).toBe('1');
  });
});
