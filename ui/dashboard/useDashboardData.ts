// The dashboard's data as the shell holds it: loaded with every workspace-context load (start, after a
// synchronisation, after a settings save or a calendar move), so the dashboard draws at once whenever it
// is opened. The first load of the page draws as soon as the figures and the calendar's first rows are in,
// and reads the calendar's other rows after that first paint; a later load replaces what is shown only
// once whole, so the calendar's rows never shrink to its first page under the user's eyes. A failed load
// keeps what was shown; a load overtaken by a newer one is dropped. The stock
// alerts are reckoned on their own, after each synchronisation and at start once the first load has
// settled (they read a month of lines, and run side by side they would hold up the first screen), and
// fail to an empty list.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { type DashboardData, loadDashboardData, loadStockAlerts, withAllCalendarRows } from './queries';
import type { StockAlert } from './stockVelocity';

export interface DashboardLoads {
  /** Null until the first load has succeeded. */
  data: DashboardData | null;
  stockAlerts: StockAlert[];
  /** Starts a load; resolves once it has been applied or given up. */
  reload: () => Promise<void>;
}

/** Resolves once the page has painted what was set before the call (or after a while in a hidden window). */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, 200);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}

export function useDashboardData(workspaceId: string, lastSyncedAt: string | null): DashboardLoads {
  const [data, setData] = useState<DashboardData | null>(null);
  const [stockAlerts, setStockAlerts] = useState<StockAlert[]>([]);
  const latest = useRef(0);
  const shown = useRef(false);
  const [firstLoadSettled, setFirstLoadSettled] = useState(false);

  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    const current = () => ticket === latest.current;
    try {
      let loaded = await loadDashboardData(workspaceId);
      if (!current()) return;
      if (!shown.current && !loaded.calendar.complete) {
        shown.current = true;
        setData(loaded);
        await afterNextPaint();
        if (!current()) return;
      }
      loaded = await withAllCalendarRows(loaded, workspaceId);
      if (!current()) return;
      shown.current = true;
      setData(loaded);
    } catch (failure) {
      console.error('Failed to load local DB stats:', failure);
    } finally {
      setFirstLoadSettled(true);
    }
  }, [workspaceId]);

  useEffect(() => {
    if (!firstLoadSettled) return;
    let current = true;
    loadStockAlerts().then(
      (alerts) => current && setStockAlerts(alerts),
      (failure: unknown) => {
        console.error('Failed to calculate stock velocity:', failure);
        if (current) setStockAlerts([]);
      },
    );
    return () => {
      current = false;
    };
  }, [lastSyncedAt, firstLoadSettled]);

  return { data, stockAlerts, reload };
}
