// The chrome of a list screen: the heading with its add button, the filter with the reload button, and
// the table of the rows (only those in view are drawn). When a form is open it takes the list's place.
// The screen supplies its texts, its columns, how one row reads, and the panels and dialogs shown over
// the list.

import './screen.css';

import type { ComponentChildren, JSX } from 'preact';

import type { WindowedList } from './useWindowedList';
import { VirtualTable, type VirtualTableProps } from './VirtualTable';

export type ListTable<Row> = Omit<VirtualTableProps<Row>, 'label' | 'emptyText'>;

export interface ListScreenFrameProps<Row> {
  /** Names the screen in the page: its `data-screen` and its `<screen>-screen` class. */
  screen: string;
  /** The open form, shown in place of the list, or null. */
  form: JSX.Element | null;
  title: string;
  subtitle: string;
  addLabel: string;
  /** The add button's `data-action`. */
  addAction: string;
  onAdd: () => void;
  filter: string;
  filterPlaceholder: string;
  onFilter: (text: string) => void;
  reloadLabel: string;
  loading: boolean;
  onReload: () => void;
  table: ListTable<Row>;
  emptyText: string;
  children?: ComponentChildren;
}

/** The table of rows already in memory. */
export function rowsTable<Row>(rows: readonly Row[]): Pick<ListTable<Row>, 'rowCount' | 'rowAt'> {
  return { rowCount: rows.length, rowAt: (index) => rows[index] };
}

/** The table of rows read page by page as they come into view. */
export function windowedTable<Row>(
  list: WindowedList<Row, unknown>,
): Pick<ListTable<Row>, 'rowCount' | 'rowCountKnown' | 'rowAt' | 'onRangeChange'> {
  return {
    rowCount: list.rowCount,
    rowCountKnown: list.counted,
    rowAt: list.rowAt,
    onRangeChange: list.onRangeChange,
  };
}

export function ListScreenFrame<Row>(props: ListScreenFrameProps<Row>): JSX.Element {
  const screenClass = `ui-screen ${props.screen}-screen`;
  if (props.form !== null) {
    return (
      <div class={screenClass} data-screen={props.screen}>
        {props.form}
      </div>
    );
  }

  return (
    <div class={`${screenClass} ui-screen-list`} data-screen={props.screen}>
      <div class="ui-header">
        <div>
          <h1 class="ui-title section-title">{props.title}</h1>
          <p class="ui-subtitle">{props.subtitle}</p>
        </div>
        <button
          type="button"
          class="widget-button widget-button-primary"
          data-action={props.addAction}
          onClick={props.onAdd}
        >{`+ ${props.addLabel}`}</button>
      </div>
      <div class="ui-toolbar">
        <input
          type="search"
          class="ui-input ui-search"
          data-field="filter"
          placeholder={props.filterPlaceholder}
          aria-label={props.filterPlaceholder}
          value={props.filter}
          onInput={(event) => props.onFilter(event.currentTarget.value)}
        />
        <button
          type="button"
          class="widget-button"
          data-action="reload"
          disabled={props.loading}
          onClick={props.onReload}
        >
          {props.reloadLabel}
        </button>
      </div>
      {/* While a load runs, an empty table says nothing rather than "none found". */}
      <VirtualTable label={props.title} emptyText={props.loading ? '' : props.emptyText} {...props.table} />
      {props.children}
    </div>
  );
}
