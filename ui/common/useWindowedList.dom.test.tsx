// @vitest-environment happy-dom
// A windowed list under fast typing: the reads are settled by hand, so which filter is read, and when,
// is chosen by the test rather than left to timing.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import {
  countOfPages,
  PAGE_SIZE,
  useWindowedList,
  type WindowedList,
  type WindowedSource,
} from './useWindowedList';

interface Read {
  filter: string;
  settle: () => void;
}

let container: HTMLElement;
let pageReads: Read[];
let countReads: Read[];
let totalsReads: Read[];
let list: WindowedList<string, string>;

// A filter's rows: a full page for a text starting with "many" (counted as 1,000 rows), else one row, the
// filter itself, so the landed filter shows in the rows; and its totals, read beside the rows.
const source: WindowedSource<string, string> = {
  page: (filter) =>
    new Promise((resolve) =>
      pageReads.push({
        filter,
        settle: () =>
          resolve(filter.startsWith('many') ? Array.from({ length: PAGE_SIZE }, () => filter) : [filter]),
      }),
    ),
  count: (filter) => new Promise((resolve) => countReads.push({ filter, settle: () => resolve(1000) })),
  totals: (filter) =>
    new Promise((resolve) => totalsReads.push({ filter, settle: () => resolve(`all of ${filter}`) })),
};

function Probe(props: { filter: string }) {
  list = useWindowedList(source, props.filter, 'Failed to fetch probes:');
  return null;
}

async function show(filter: string) {
  await act(() => render(<Probe filter={filter} />, container));
}

async function settle(read: Read | undefined) {
  await act(async () => {
    read!.settle();
    for (let tick = 0; tick < 5; tick++) await Promise.resolve();
  });
}

const filters = (reads: readonly Read[]) => reads.map((read) => read.filter);

beforeEach(async () => {
  pageReads = [];
  countReads = [];
  totalsReads = [];
  container = document.createElement('div');
  document.body.append(container);
  await show('');
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
});

describe('a windowed list typed into faster than it reads', () => {
  it('reads only the newest filter once the read under way is done, and shows only that', async () => {
    expect(filters(pageReads)).toEqual(['']);
    await show('a');
    await show('ab');
    await show('abc');
    // Nothing more is read while the first read runs.
    expect(filters(pageReads)).toEqual(['']);

    await settle(pageReads[0]);
    expect(filters(pageReads)).toEqual(['', 'abc']);
    // The first read was for a text already replaced: it does not land, nor do its totals.
    expect(list.rowCount).toBe(0);
    await settle(totalsReads[0]);
    expect(list.totals).toBeUndefined();
    expect(list.loading).toBe(true);

    await settle(pageReads[1]);
    expect(list.rowAt(0)).toBe('abc');
    expect(list.loading).toBe(false);
    await settle(totalsReads[1]);
    expect(list.totals).toBe('all of abc');
    // A page that ends inside the view is the whole count: nothing is counted.
    expect([list.rowCount, list.counted]).toEqual([1, true]);
    expect(countReads).toEqual([]);
  });

  it('draws the rows before their totals, and never with the previous filter’s', async () => {
    await settle(pageReads[0]);
    await settle(totalsReads[0]);
    expect(list.totals).toBe('all of ');
    await show('x');
    expect(filters(totalsReads)).toEqual(['', 'x']);
    await settle(pageReads[1]);
    expect([list.rowAt(0), list.totals]).toEqual(['x', undefined]);
    await settle(totalsReads[1]);
    expect(list.totals).toBe('all of x');
  });

  it('reads again at once when nothing is being read', async () => {
    await settle(pageReads[0]);
    await show('x');
    expect(filters(pageReads)).toEqual(['', 'x']);
    await settle(pageReads[1]);
    expect(list.rowAt(0)).toBe('x');
  });
});

describe('a windowed list whose rows fill the view', () => {
  it('shows the rows before they are counted, then the count', async () => {
    await settle(pageReads[0]);
    await show('many');
    await settle(pageReads[1]);
    expect(list.rowAt(0)).toBe('many');
    expect([list.rowCount, list.counted]).toEqual([PAGE_SIZE, false]);
    expect(filters(countReads)).toEqual(['many']);

    await settle(countReads[0]);
    expect([list.rowCount, list.counted]).toEqual([1000, true]);
  });

  it('reads the rows of a key typed while counting at once, and counts only the newest filter', async () => {
    await settle(pageReads[0]);
    await show('many a');
    await settle(pageReads[1]);
    await show('many ab');
    // The rows of the newer filter are read while the first count runs; its count waits for that one.
    expect(filters(pageReads)).toEqual(['', 'many a', 'many ab']);
    await settle(pageReads[2]);
    expect(list.rowAt(0)).toBe('many ab');
    expect(filters(countReads)).toEqual(['many a']);

    // The count of a replaced filter does not land.
    await settle(countReads[0]);
    expect([list.rowCount, list.counted]).toEqual([PAGE_SIZE, false]);
    expect(filters(countReads)).toEqual(['many a', 'many ab']);
    await settle(countReads[1]);
    expect([list.rowCount, list.counted]).toEqual([1000, true]);
  });
});

describe('the count the pages read tell', () => {
  it.each([
    ['a short first page', [{ page: 0, rows: 7 }], { count: 7, counted: true }],
    ['an empty first page', [{ page: 0, rows: 0 }], { count: 0, counted: true }],
    [
      'full pages',
      [
        { page: 0, rows: 100 },
        { page: 1, rows: 100 },
      ],
      { count: 200, counted: false },
    ],
    [
      'a short page after a full one',
      [
        { page: 3, rows: 100 },
        { page: 4, rows: 20 },
      ],
      { count: 420, counted: true },
    ],
    [
      'an empty page after a full one',
      [
        { page: 3, rows: 100 },
        { page: 4, rows: 0 },
      ],
      { count: 400, counted: true },
    ],
    ['a short page past the start', [{ page: 3, rows: 20 }], { count: 320, counted: true }],
    [
      'an empty page past the start',
      [
        { page: 3, rows: 0 },
        { page: 4, rows: 0 },
      ],
      null,
    ],
  ])('%s', (_, pages, told) => {
    expect(countOfPages(pages, 100)).toEqual(told);
  });
});
