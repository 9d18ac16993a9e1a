// @vitest-environment happy-dom
// Which open form takes a scan: the one that claimed scans last, for as long as it is open; with none
// open, nobody does and the shell opens the catalogue.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createScanTargets, type ScanTargets, useScanTarget } from './scanTargets';

let container: HTMLElement;
let registry: ScanTargets;
let taken: string[];

function Form({ name, open = true }: { name: string; open?: boolean }) {
  useScanTarget((barcode) => taken.push(`${name}:${barcode}`), open, registry);
  return null;
}

beforeEach(() => {
  container = document.createElement('div');
  registry = createScanTargets();
  taken = [];
});
afterEach(() => render(null, container));

describe('scan targets', () => {
  it('hands a scan to the form that claimed last, and to nobody once the forms are gone', async () => {
    expect(registry.deliver('A1')).toBe(false);

    await act(() =>
      render(
        <>
          <Form name="invoice" />
          <Form name="quote" />
        </>,
        container,
      ),
    );
    expect(registry.deliver('B2')).toBe(true);

    await act(() => render(<Form name="invoice" />, container));
    registry.deliver('C3');

    await act(() => render(<Form name="invoice" open={false} />, container));
    expect(registry.deliver('D4')).toBe(false);
    expect(taken).toEqual(['quote:B2', 'invoice:C3']);
  });

  it('keeps one claim per form across renders, with its latest handler', async () => {
    await act(() => render(<Form name="first" />, container));
    await act(() => render(<Form name="second" />, container));
    registry.deliver('E5');
    expect(taken).toEqual(['second:E5']);
  });
});
