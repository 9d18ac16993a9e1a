// What feeds a document form's lines besides typing: barcode scans, which the form claims from the
// shell's routing while it is open, and the price watch, which checks the lines once they have rested.

import { useEffect, useRef, useState } from 'preact/hooks';

import { useScanTarget } from '../shell/scanTargets';
import { toast } from '../widgets/toast';
import { type DocumentLine, mergeScan, type PriceAnomaly } from './model';
import { checkPriceAnomaly, findProductBySku } from './queries';
import type { DocumentsTexts } from './texts';

/** How long the lines rest before their prices are checked. */
export const PRICE_WATCH_DELAY_MS = 150;

/** Scans land in the lines while `enabled`; the notices speak the language of the moment of the scan. */
export function useScansIntoLines(
  enabled: boolean,
  setLines: (change: (lines: DocumentLine[]) => DocumentLine[]) => void,
  texts: DocumentsTexts,
): void {
  const textsRef = useRef(texts);
  textsRef.current = texts;
  useScanTarget((barcode) => {
    findProductBySku(barcode).then(
      (product) => {
        if (product === null) {
          toast.error(textsRef.current.scanNotFound(barcode));
          return;
        }
        // Scans that come faster than a redraw each add to the lines the previous one left.
        setLines((current) => mergeScan(current, product));
        toast.success(textsRef.current.scanAdded(product.designation));
      },
      (failure: unknown) => console.error('Failed to look up the scanned product:', failure),
    );
  }, enabled);
}

/** The lines whose price stands out, by position; checked once the lines and the client have rested. */
export function usePriceWatch(
  enabled: boolean,
  lines: readonly DocumentLine[],
  clientId: string,
): ReadonlyMap<number, PriceAnomaly> {
  const [anomalies, setAnomalies] = useState<ReadonlyMap<number, PriceAnomaly>>(new Map());
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const check = async () => {
      const found = new Map<number, PriceAnomaly>();
      for (const [index, line] of lines.entries()) {
        const price = line.unitPrice === '' ? 0 : line.unitPrice;
        if (line.sku === '' || price <= 0) continue;
        const anomaly = await checkPriceAnomaly(line.sku, clientId, price);
        if (anomaly.isAnomaly) found.set(index, anomaly);
      }
      // A newer change wins.
      if (live) setAnomalies(found);
    };
    const timer = window.setTimeout(() => void check(), PRICE_WATCH_DELAY_MS);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [lines, clientId, enabled]);
  return anomalies;
}
