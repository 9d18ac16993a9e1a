// @vitest-environment happy-dom
// A windowed list under fast typing: the reads are settled by hand, so which filter is read, and when,
// is chosen by the test rather than left to timing.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { useWindowedList, type WindowedList, type WindowedSource } from './useWindowedList';

interface Read {
  filter: string;
  settle: () => void;
}

let container: HTMLElement;
let reads: Read[];
let list: WindowedList<string>;

// Each read of a filter: a count (the filter's length, so the landed filter shows in the count) and a
// page, settled together by the test.
const source: WindowedSource<string> = {
  count: (filter) => new Promise((resolve) => reads.push({ filter, settle: () => resolve(filter.length) })),
  page: (filter) => Promise.resolve([filter]),
};

function Probe(props: { filter: string }) {
  list = useWindowedList(source, props.filter, 'Failed to fetch probes:');
  return null;
}

async function show(filter: string) {
  await act(() => render(<Probe filter={filter} />, container));
}

async function settle(index: number) {
  await act(async () => {
    reads[index]!.settle();
    for (let tick = 0; tick < 5; tick++) await Promise.resolve();
  });
}

beforeEach(async () => {
  reads = [];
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
    expect(reads.map((read) => read.filter)).toEqual(['']);
    await show('a');
    await show('ab');
    await show('abc');
    // Nothing more is read while the first read runs.
    expect(reads.map((read) => read.filter)).toEqual(['']);

    await settle(0);
    expect(reads.map((read) => read.filter)).toEqual(['', 'abc']);
    // The first read was for a text already replaced: it does not land.
    expect(list.rowCount).toBe(0);
    expect(list.loading).toBe(true);

    await settle(1);
    expect(list.rowCount).toBe(3);
    expect(list.rowAt(0)).toBe('abc');
    expect(list.loading).toBe(false);
  });

  it('reads again at once when nothing is being read', async () => {
    await settle(0);
    await show('x');
    expect(reads.map((read) => read.filter)).toEqual(['', 'x']);
    await settle(1);
    expect(list.rowAt(0)).toBe('x');
  });
});
