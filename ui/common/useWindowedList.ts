// The rows of a list too large to hold (a catalogue of 50,000 products): the database filters and counts,
// and only the pages of rows the table shows are read. A new filter or a reload reads the pages in view
// again and swaps them in at once, so the table never shows a mix of two filters; until then the previous
// rows stay. Reloads asked for while one reads (typing fast, a reload after a save) wait for it, and only
// the newest of them reads and lands. A failed load keeps what the list showed and is logged under the
// screen's own text. A list that shows figures over all its rows (a report's totals) reads them beside the
// pages: summing a whole period reads every row of it, which the rows in view need not wait for. The rows
// of a new filter land without the previous filter's totals (undefined until the filter's own land), and
// totals of a filter already replaced never land.
//
// The pages come before the count. A page stops at its hundredth row, while counting a filter that many
// rows pass reads every row: at 50,000 rows that is most of a keystroke. So the rows are shown as soon as
// they are read, with the rows known so far as a count that says it is not the whole (`counted` false),
// and the count follows, for the newest filter only. When the pages read end inside the view, they give
// the count themselves and nothing more is read.

import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';

/** Rows read per statement. */
export const PAGE_SIZE = 100;

export interface WindowedSource<Row, Totals = undefined> {
  /** How many rows pass `filter`. */
  count: (filter: string) => Promise<number>;
  /** `limit` rows passing `filter` from position `offset`, in list order. */
  page: (filter: string, offset: number, limit: number) => Promise<readonly Row[]>;
  /** Figures over every row passing `filter`, shown beside the rows. */
  totals?: (filter: string) => Promise<Totals>;
}

export interface WindowedList<Row, Totals = undefined> {
  /** The rows passing the filter; while `counted` is false, only those known so far. */
  rowCount: number;
  /** Whether `rowCount` is the filter's whole count rather than the rows read before it was counted. */
  counted: boolean;
  /**
   * The totals of the rows shown; undefined until they are read (they may land after the rows), or for a
   * source without any.
   */
  totals: Totals | undefined;
  rowAt: (index: number) => Row | undefined;
  /** The table reports the rows it draws; missing pages are read. */
  onRangeChange: (first: number, last: number) => void;
  loading: boolean;
  reload: () => Promise<void>;
}

interface Snapshot<Row, Totals> {
  count: number;
  counted: boolean;
  pages: ReadonlyMap<number, readonly Row[]>;
  totals: Totals | undefined;
}

/**
 * What `pages` (consecutive, read in full for one filter) tell of the count: exact when one of them came
 * back short (the rows end there), else the rows up to the last of them, a lower bound. Null when they
 * tell nothing: the first of them lies past the list's first page and is empty, so the rows end somewhere
 * before it.
 */
export function countOfPages(
  pages: readonly { page: number; rows: number }[],
  pageSize: number,
): { count: number; counted: boolean } | null {
  for (const [index, { page, rows }] of pages.entries()) {
    if (rows === pageSize) continue;
    if (rows === 0 && index === 0 && page > 0) return null;
    return { count: page * pageSize + rows, counted: true };
  }
  const last = pages.at(-1);
  return last === undefined ? null : { count: (last.page + 1) * pageSize, counted: false };
}

export function useWindowedList<Row, Totals = undefined>(
  source: WindowedSource<Row, Totals>,
  filter: string,
  failureLog: string,
): WindowedList<Row, Totals> {
  const [snapshot, setSnapshot] = useState<Snapshot<Row, Totals>>({
    count: 0,
    counted: true,
    pages: new Map(),
    totals: undefined,
  });
  const [loading, setLoading] = useState(false);
  const latest = useRef({ source, filter, failureLog, snapshot });
  latest.current = { source, filter, failureLog, snapshot };
  // Each reload starts a generation; a page read for an older one is dropped.
  const generation = useRef(0);
  const reading = useRef(new Set<number>());
  const range = useRef<[number, number]>([0, PAGE_SIZE - 1]);

  const pagesOf = ([first, last]: [number, number]) => {
    const pages: number[] = [];
    for (let page = Math.floor(first / PAGE_SIZE); page <= Math.floor(last / PAGE_SIZE); page++)
      pages.push(page);
    return pages;
  };

  // One read at a time: keys typed faster than the database answers would otherwise start a count and a
  // page for every key, each for a text already replaced, and the newest would queue behind them all. A
  // reload waits for the read under way and goes ahead only when no newer one was asked for meanwhile.
  const running = useRef<Promise<void> | null>(null);
  // The count runs beside the reads, one at a time too: a key typed while a filter is counted reads its
  // rows at once, and its count waits for the one under way instead of racing it for the database.
  const counting = useRef<Promise<void> | null>(null);

  const countLater = async (
    current: number,
    from: WindowedSource<Row, Totals>,
    text: string,
    log: string,
  ) => {
    while (counting.current !== null) {
      await counting.current;
      if (current !== generation.current) return;
    }
    const count = (async () => {
      try {
        const counted = await from.count(text);
        if (current !== generation.current) return;
        setSnapshot((previous) => ({ ...previous, count: counted, counted: true }));
      } catch (failure) {
        console.error(log, failure);
      }
    })();
    counting.current = count;
    await count;
    if (counting.current === count) counting.current = null;
  };

  const totalsLater = async (current: number, read: Promise<Totals>, log: string) => {
    try {
      const totals = await read;
      if (current === generation.current) setSnapshot((previous) => ({ ...previous, totals }));
    } catch (failure) {
      console.error(log, failure);
    }
  };

  const reload = useCallback(async () => {
    const current = ++generation.current;
    while (running.current !== null) {
      await running.current;
      if (current !== generation.current) return;
    }
    reading.current = new Set();
    const { source: from, filter: text, failureLog: log } = latest.current;
    setLoading(true);
    const read = (async () => {
      try {
        const wanted = pagesOf(range.current);
        // Asked for first, the pages are first to get a worker.
        const pagesReading = Promise.all(wanted.map((page) => from.page(text, page * PAGE_SIZE, PAGE_SIZE)));
        const totalsRead = from.totals?.(text);
        // The totals land on their own; their failure is told there, not as the rows'.
        void totalsRead?.catch(() => undefined);
        const pagesRead = await pagesReading;
        if (current !== generation.current) return;
        const pages = new Map<number, readonly Row[]>();
        wanted.forEach((page, index) => pages.set(page, pagesRead[index] ?? []));
        const known = countOfPages(
          wanted.map((page, index) => ({ page, rows: pagesRead[index]?.length ?? 0 })),
          PAGE_SIZE,
        );
        // Pages that tell nothing (the view was scrolled past the rows this filter has) wait for the count:
        // an empty table in the meantime would say that nothing was found.
        const snapshot = known ?? { count: await from.count(text), counted: true };
        if (current !== generation.current) return;
        setSnapshot({ ...snapshot, pages, totals: undefined });
        if (totalsRead !== undefined) void totalsLater(current, totalsRead, log);
        if (!snapshot.counted) void countLater(current, from, text, log);
      } catch (failure) {
        console.error(log, failure);
      } finally {
        if (current === generation.current) setLoading(false);
      }
    })();
    running.current = read;
    await read;
    if (running.current === read) running.current = null;
  }, []);

  // Before the paint rather than after it: a passive effect waits for the next frame, and that wait
  // would come on top of every keystroke's read.
  useLayoutEffect(() => {
    void reload();
  }, [reload, filter]);

  const readPage = async (page: number) => {
    const current = generation.current;
    if (reading.current.has(page)) return;
    reading.current.add(page);
    const { source: from, filter: text, failureLog: log } = latest.current;
    try {
      const rows = await from.page(text, page * PAGE_SIZE, PAGE_SIZE);
      if (current !== generation.current) return;
      setSnapshot((previous) => ({ ...previous, pages: new Map(previous.pages).set(page, rows) }));
    } catch (failure) {
      console.error(log, failure);
    } finally {
      if (current === generation.current) reading.current.delete(page);
    }
  };

  const onRangeChange = useCallback((first: number, last: number) => {
    range.current = [first, last];
    const { pages, count } = latest.current.snapshot;
    for (const page of pagesOf([first, Math.min(last, Math.max(0, count - 1))])) {
      if (!pages.has(page)) void readPage(page);
    }
  }, []);

  const rowAt = (index: number) => snapshot.pages.get(Math.floor(index / PAGE_SIZE))?.[index % PAGE_SIZE];

  return {
    rowCount: snapshot.count,
    counted: snapshot.counted,
    totals: snapshot.totals,
    rowAt,
    onRangeChange,
    loading,
    reload,
  };
}
