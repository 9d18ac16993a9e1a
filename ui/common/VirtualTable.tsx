// The table of every list: rows of one fixed height, of which only those in view (and a few around them)
// are in the page, so 50,000 rows cost what 40 do. Two spacer rows stand in for the rows above and below,
// keeping the scroll bar true. The rows come from `rowAt`, which may not have a row yet (a page still
// loading from the database): a placeholder row holds its place.
//
// Screen readers hear the whole table: `aria-rowcount` gives the number of rows (-1, "not known", while
// they are still being counted), each drawn row its `aria-rowindex`. The keyboard moves a current row (arrows, Page Up/Down, Home, End) that the table
// keeps in view; Enter opens it. A highlighted row flashes and glides to the middle of the view.

import './table.css';

import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useId, useLayoutEffect, useRef, useState } from 'preact/hooks';

/** The height of every body row, in pixels; the stylesheet takes it from here. */
export const ROW_HEIGHT = 52;
/** Rows drawn beyond each edge of the view, so a short scroll shows drawn rows at once. */
export const OVERSCAN = 6;
/** How many rows are assumed in view before the table has been laid out (tests, the first frame). */
const UNMEASURED_VIEW_ROWS = 20;
/** How long a highlighted row stays marked. */
export const HIGHLIGHT_MS = 4_000;
/** How long a highlighted row waits before the view glides to it (the screen has settled by then). */
export const HIGHLIGHT_SCROLL_DELAY_MS = 150;

export interface TableColumn {
  header: string;
  /** A CSS width for the column ("22%", "120px"); the rest share what is left. */
  width?: string;
  /** Aligns the column's cells and heading to the right (amounts). */
  numeric?: boolean;
}

export interface VirtualTableProps<Row> {
  /** The table's accessible name. */
  label: string;
  columns: readonly TableColumn[];
  rowCount: number;
  /**
   * False while the rows are still being counted: `rowCount` then holds those known so far, and the table
   * says it is busy rather than giving that number as the whole.
   */
  rowCountKnown?: boolean;
  /** The row at `index`, or undefined while it is being fetched. */
  rowAt: (index: number) => Row | undefined;
  rowKey: (row: Row) => string;
  /** The row's attributes beyond those the table sets (`data-*-id`, a class, an element id of its own). */
  rowAttributes?: (row: Row) => Record<string, string>;
  /** The row's cells, one `<td>` per column. */
  renderCells: (row: Row) => ComponentChildren;
  /** Said when there are no rows; the empty text says nothing (a load still running). */
  emptyText: string;
  /** Called with the first and the last index drawn, whenever they change. */
  onRangeChange?: (first: number, last: number) => void;
  /** Enter on the current row. */
  onActivate?: (row: Row) => void;
  /**
   * A row to bring into view and flash (a document named by the palette, for instance). Each new
   * `request` is carried out once, also for the same row again.
   */
  highlight?: HighlightRequest | null;
}

export interface HighlightRequest {
  index: number;
  request: number;
}

interface View {
  top: number;
  height: number;
}

function drawnRange(view: View, rowCount: number): [number, number] {
  const height = view.height > 0 ? view.height : UNMEASURED_VIEW_ROWS * ROW_HEIGHT;
  const first = Math.max(0, Math.floor(view.top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rowCount - 1, Math.ceil((view.top + height) / ROW_HEIGHT) + OVERSCAN);
  return [first, last];
}

export function VirtualTable<Row>(props: VirtualTableProps<Row>): JSX.Element {
  const { rowCount, columns } = props;
  const viewport = useRef<HTMLDivElement>(null);
  const head = useRef<HTMLTableSectionElement>(null);
  const [view, setView] = useState<View>({ top: 0, height: 0 });
  const [current, setCurrent] = useState<number | null>(null);
  const [flashing, setFlashing] = useState<HighlightRequest | null>(null);
  const baseId = useId();

  // The body's scroll offset and the room it has: the viewport less the sticky heading.
  const measure = () => {
    const element = viewport.current;
    if (element === null) return;
    const headHeight = head.current?.offsetHeight ?? 0;
    const top = Math.max(0, element.scrollTop);
    const height = Math.max(0, element.clientHeight - headHeight);
    setView((previous) => (previous.top === top && previous.height === height ? previous : { top, height }));
  };

  useLayoutEffect(() => {
    measure();
    const element = viewport.current;
    if (element === null || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const [first, last] = drawnRange(view, rowCount);

  const onRangeChange = useRef(props.onRangeChange);
  onRangeChange.current = props.onRangeChange;
  useEffect(() => {
    if (last >= first) onRangeChange.current?.(first, last);
  }, [first, last]);

  // A shorter list (a filter, a deletion) may leave the current row past its end.
  useEffect(() => {
    if (current !== null && current >= rowCount) setCurrent(rowCount > 0 ? rowCount - 1 : null);
  }, [rowCount, current]);

  /** Scrolls the least needed to show row `index`, or glides it to the middle of the view. */
  const reveal = (index: number, middle = false) => {
    const element = viewport.current;
    if (element === null) return;
    const headHeight = head.current?.offsetHeight ?? 0;
    const room = element.clientHeight - headHeight;
    const rowTop = index * ROW_HEIGHT;
    let top = element.scrollTop;
    if (middle) top = rowTop - Math.max(0, (room - ROW_HEIGHT) / 2);
    else if (rowTop < top) top = rowTop;
    else if (rowTop + ROW_HEIGHT > top + room) top = rowTop + ROW_HEIGHT - room;
    if (middle) element.scrollTo({ top: Math.max(0, top), behavior: 'smooth' });
    else element.scrollTop = Math.max(0, top);
    measure();
  };

  // A highlight may be asked for before the rows are counted (a section opened to show one of its
  // documents): it waits for the row to exist, then moves the view once. Rows arriving later do not.
  const revealed = useRef<number | null>(null);
  const highlight = props.highlight ?? null;
  useEffect(() => {
    if (highlight === null || revealed.current === highlight.request) return;
    if (highlight.index < 0 || highlight.index >= rowCount) return;
    revealed.current = highlight.request;
    setFlashing(highlight);
  }, [highlight?.request, highlight?.index, rowCount]);

  useEffect(() => {
    if (flashing === null) return;
    const glide = setTimeout(() => reveal(flashing.index, true), HIGHLIGHT_SCROLL_DELAY_MS);
    const timer = setTimeout(() => setFlashing(null), HIGHLIGHT_MS);
    return () => {
      clearTimeout(glide);
      clearTimeout(timer);
    };
  }, [flashing]);

  const move = (to: number) => {
    if (rowCount === 0) return;
    const index = Math.min(rowCount - 1, Math.max(0, to));
    setCurrent(index);
    reveal(index);
  };

  const pageRows = () => Math.max(1, Math.floor((view.height || ROW_HEIGHT * 10) / ROW_HEIGHT) - 1);

  const onKeyDown = (event: KeyboardEvent) => {
    // Keys pressed on a button or a field inside a row are theirs.
    if (event.target !== event.currentTarget) return;
    const at = current ?? -1;
    const steps: Partial<Record<string, () => void>> = {
      ArrowDown: () => move(at + 1),
      ArrowUp: () => move(current === null ? 0 : at - 1),
      PageDown: () => move(at + pageRows()),
      PageUp: () => move(at - pageRows()),
      Home: () => move(0),
      End: () => move(rowCount - 1),
      Enter: () => {
        const row = current === null ? undefined : props.rowAt(current);
        if (row !== undefined) props.onActivate?.(row);
      },
    };
    const step = steps[event.key];
    if (step === undefined) return;
    event.preventDefault();
    step();
  };

  // A row may bring an id of its own (a document's row is found by its number); the others get one.
  const rowId = (index: number) => {
    const row = props.rowAt(index);
    return (row === undefined ? undefined : props.rowAttributes?.(row).id) ?? `${baseId}-row-${index}`;
  };
  const drawn: JSX.Element[] = [];
  for (let index = first; index <= last; index++) {
    const row = props.rowAt(index);
    const classes = [index === current ? 'is-current' : '', index === flashing?.index ? 'is-highlighted' : '']
      .filter(Boolean)
      .join(' ');
    if (row === undefined) {
      drawn.push(
        <tr
          key={`pending-${index}`}
          id={rowId(index)}
          class="ui-table-pending"
          aria-rowindex={index + 2}
          aria-busy="true"
        >
          <td colSpan={columns.length} />
        </tr>,
      );
      continue;
    }
    const own = props.rowAttributes?.(row) ?? {};
    drawn.push(
      <tr
        key={props.rowKey(row)}
        {...own}
        id={rowId(index)}
        class={[own.class ?? '', classes].filter(Boolean).join(' ') || undefined}
        aria-rowindex={index + 2}
        aria-selected={index === current}
        onClick={() => setCurrent(index)}
      >
        {props.renderCells(row)}
      </tr>,
    );
  }

  return (
    <div
      class="ui-table-viewport"
      ref={viewport}
      onScroll={measure}
      style={{ '--ui-row-height': `${ROW_HEIGHT}px` }}
    >
      <table
        class="ui-table"
        role="grid"
        aria-label={props.label}
        aria-rowcount={props.rowCountKnown === false ? -1 : rowCount + 1}
        aria-busy={props.rowCountKnown === false ? 'true' : undefined}
        aria-activedescendant={
          current === null || current < first || current > last ? undefined : rowId(current)
        }
        tabIndex={0}
        onKeyDown={onKeyDown}
      >
        <colgroup>
          {columns.map((column, index) => (
            <col key={index} style={column.width === undefined ? undefined : { width: column.width }} />
          ))}
        </colgroup>
        <thead ref={head}>
          <tr aria-rowindex={1}>
            {columns.map((column, index) => (
              <th key={index} scope="col" class={column.numeric ? 'is-numeric' : undefined}>
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rowCount === 0 ? (
            props.emptyText !== '' && (
              <tr class="ui-table-empty-row">
                <td colSpan={columns.length} class="ui-empty">
                  {props.emptyText}
                </td>
              </tr>
            )
          ) : (
            <>
              {first > 0 && (
                <tr
                  class="ui-table-spacer"
                  aria-hidden="true"
                  style={{ height: `${first * ROW_HEIGHT}px` }}
                />
              )}
              {drawn}
              {last < rowCount - 1 && (
                <tr
                  class="ui-table-spacer"
                  aria-hidden="true"
                  style={{ height: `${(rowCount - 1 - last) * ROW_HEIGHT}px` }}
                />
              )}
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
