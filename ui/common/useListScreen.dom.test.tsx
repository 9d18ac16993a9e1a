// @vitest-environment happy-dom
// The shared list state through what the screens rely on: overlapping loads where only the newest may land,
// and a failed load that keeps the rows and logs under the screen's text. The loader is a plain function
// the test settles by hand, so the order in which loads finish is chosen, not left to timing.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { type ListScreen, useListScreen } from './useListScreen';

interface Pending {
  resolve: (rows: string[]) => void;
  reject: (failure: unknown) => void;
}

let container: HTMLElement;
let pending: Pending[];
let screen: ListScreen<string>;

function Probe() {
  screen = useListScreen(
    () => new Promise<string[]>((resolve, reject) => pending.push({ resolve, reject })),
    'Error fetching probes:',
  );
  return null;
}

/** Settles the `index`th load started so far and lets the renders it causes run. */
async function settle(index: number, outcome: string[] | Error) {
  await act(async () => {
    const load = pending[index]!;
    if (outcome instanceof Error) load.reject(outcome);
    else load.resolve(outcome);
    await Promise.resolve();
  });
}

async function reload() {
  await act(() => {
    void screen.reload();
  });
}

beforeEach(async () => {
  pending = [];
  container = document.createElement('div');
  document.body.append(container);
  await act(() => render(<Probe />, container));
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
  vi.restoreAllMocks();
});

describe('the rows of a master-data list', () => {
  it('loads on opening and holds the loading flag until the load lands', async () => {
    expect(pending).toHaveLength(1);
    expect(screen.loading).toBe(true);
    await settle(0, ['first']);
    expect(screen.rows).toEqual(['first']);
    expect(screen.loading).toBe(false);
  });

  it('never lets a slow earlier load replace the rows of a newer one', async () => {
    await reload();
    expect(pending).toHaveLength(2);

    await settle(1, ['newer']);
    expect(screen.rows).toEqual(['newer']);
    expect(screen.loading).toBe(false);

    await settle(0, ['older']);
    expect(screen.rows).toEqual(['newer']);
    expect(screen.loading).toBe(false);
  });

  it('keeps the loading flag while a newer load still runs after an earlier one lands', async () => {
    await reload();
    await settle(0, ['older']);
    expect(screen.rows).toEqual([]);
    expect(screen.loading).toBe(true);
    await settle(1, ['newer']);
    expect(screen.rows).toEqual(['newer']);
    expect(screen.loading).toBe(false);
  });

  it('keeps the rows it showed when a load fails, and logs the failure under the screen text', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await settle(0, ['kept']);
    await reload();
    const refusal = new Error('no such table: probes');
    await settle(1, refusal);
    expect(screen.rows).toEqual(['kept']);
    expect(screen.loading).toBe(false);
    expect(errors).toHaveBeenCalledWith('Error fetching probes:', refusal);
  });
});
