// The rows a master-data list shows, whether a load is under way, and the reload. Loads can overlap (the
// first on opening, another after a save, a deletion or a click on the reload button), and only the
// newest may replace the rows, so a slow earlier read never overwrites a later one. A failed load keeps
// the rows the list showed and is logged under the screen's own text.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export interface ListScreen<Row> {
  rows: readonly Row[];
  loading: boolean;
  reload: () => Promise<void>;
}

export function useListScreen<Row>(load: () => Promise<readonly Row[]>, failureLog: string): ListScreen<Row> {
  const [rows, setRows] = useState<readonly Row[]>([]);
  const [loading, setLoading] = useState(false);
  // The newest loader and log text, so the reload keeps one identity across renders.
  const source = useRef({ load, failureLog });
  source.current = { load, failureLog };
  const newest = useRef(0);

  const reload = useCallback(async () => {
    const request = ++newest.current;
    setLoading(true);
    try {
      const fresh = await source.current.load();
      if (request === newest.current) setRows(fresh);
    } catch (failure) {
      console.error(source.current.failureLog, failure);
    } finally {
      if (request === newest.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { rows, loading, reload };
}
