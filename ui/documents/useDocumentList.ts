// The rows of a document list: the database filters, counts and orders; the list reads a page at a time
// as the user scrolls down, so 50,000 documents cost what a page costs. A new filter or a reload swaps
// in its first page at once; loads can overlap (typing fast, a reload after a save) and only the newest
// lands. A failed load keeps what the list showed.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { countDocuments, type DocumentRow, listDocuments, type ListQuery } from './queries';

export const PAGE_SIZE = 100;

export interface DocumentList {
  rows: readonly DocumentRow[];
  /** How many documents pass the filter (more than `rows` holds until the user scrolls down). */
  total: number;
  loading: boolean;
  reload: () => Promise<void>;
  /** Reads on until at least `count` rows are held (or all of them). */
  readThrough: (count: number) => Promise<void>;
}

export function useDocumentList(query: ListQuery): DocumentList {
  const [rows, setRows] = useState<readonly DocumentRow[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const generation = useRef(0);
  const held = useRef({ rows, total, query });
  held.current = { rows, total, query };
  const reading = useRef<Promise<void> | null>(null);

  const reload = useCallback(async () => {
    const current = ++generation.current;
    const { query: asked } = held.current;
    const wanted = Math.max(PAGE_SIZE, Math.ceil(held.current.rows.length / PAGE_SIZE) * PAGE_SIZE);
    setLoading(true);
    try {
      const [count, first] = await Promise.all([countDocuments(asked), listDocuments(asked, 0, wanted)]);
      if (current !== generation.current) return;
      setTotal(count);
      setRows(first);
    } catch (failure) {
      console.error('Failed to load documents:', failure);
    } finally {
      if (current === generation.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    // A new filter starts from the top again.
    held.current.rows = [];
    void reload();
  }, [reload, query.type, query.filter, query.searchDriver]);

  const readThrough = useCallback(async (count: number) => {
    while (held.current.rows.length < Math.min(count, held.current.total)) {
      if (reading.current !== null) {
        await reading.current;
        continue;
      }
      const current = generation.current;
      const { rows: have, query: asked } = held.current;
      const read = listDocuments(asked, have.length, PAGE_SIZE).then(
        (more) => {
          if (current !== generation.current || more.length === 0) return;
          const next = [...have, ...more];
          held.current.rows = next;
          setRows(next);
        },
        (failure: unknown) => console.error('Failed to load documents:', failure),
      );
      reading.current = read;
      await read;
      reading.current = null;
      if (current !== generation.current) return;
      if (held.current.rows.length === have.length) return;
    }
  }, []);

  return { rows, total, loading, reload, readThrough };
}
