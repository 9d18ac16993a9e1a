// Who takes a scanned barcode. An open form that accepts scans (the invoice, delivery-note and quote
// forms) claims them while it is open; the shell's routing asks here and hands the code to the form that
// claimed last, or, when none has, opens the product catalogue filtered by the code.

import { useEffect, useRef } from 'preact/hooks';

export type ScanTarget = (barcode: string) => void;

export interface ScanTargets {
  /** Makes `target` take the scans until the returned release is called. The latest claim wins. */
  claim(target: ScanTarget): () => void;
  /** Hands `barcode` to the current target; false when no form takes scans. */
  deliver(barcode: string): boolean;
}

export function createScanTargets(): ScanTargets {
  const claims: ScanTarget[] = [];
  return {
    claim(target) {
      claims.push(target);
      return () => {
        const index = claims.lastIndexOf(target);
        if (index !== -1) claims.splice(index, 1);
      };
    },
    deliver(barcode) {
      const target = claims[claims.length - 1];
      if (target === undefined) return false;
      target(barcode);
      return true;
    },
  };
}

/** The page's registry. */
export const scanTargets: ScanTargets = createScanTargets();

/** Claims the scans for `onScan` while the calling form is mounted and `active` holds. */
export function useScanTarget(onScan: ScanTarget, active = true, registry: ScanTargets = scanTargets): void {
  const latest = useRef(onScan);
  latest.current = onScan;
  useEffect(() => {
    if (!active) return;
    return registry.claim((barcode) => latest.current(barcode));
  }, [active, registry]);
}
