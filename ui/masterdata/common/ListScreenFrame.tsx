// The chrome of a master-data screen: the heading with its add button, the filter with the reload button,
// and the table with its empty line. When a form is open it takes the list's place. The screen supplies
// its texts, its columns, how one row reads, and the panels and dialogs shown over the list.

import './list-screen.css';

import type { ComponentChildren, JSX } from 'preact';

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
  columns: readonly string[];
  rows: readonly Row[];
  /** One table row, keyed by the screen. */
  renderRow: (row: Row) => JSX.Element;
  emptyText: string;
  children?: ComponentChildren;
}

export function ListScreenFrame<Row>(props: ListScreenFrameProps<Row>): JSX.Element {
  const screenAttributes = { class: `md-screen ${props.screen}-screen`, 'data-screen': props.screen };
  if (props.form !== null) return <div {...screenAttributes}>{props.form}</div>;

  return (
    <div {...screenAttributes}>
      <div class="md-header">
        <div>
          <h2 class="md-title">{props.title}</h2>
          <p class="md-subtitle">{props.subtitle}</p>
        </div>
        <button
          type="button"
          class="widget-button widget-button-primary"
          data-action={props.addAction}
          onClick={props.onAdd}
        >{`+ ${props.addLabel}`}</button>
      </div>
      <div class="md-toolbar">
        <input
          type="search"
          class="md-input md-search"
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
      <div class="md-table-frame">
        <table class="md-table">
          <thead>
            <tr>
              {props.columns.map((column, index) => (
                <th key={index}>{column}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {props.rows.length === 0 ? (
              <tr>
                <td colSpan={props.columns.length} class="md-empty">
                  {props.emptyText}
                </td>
              </tr>
            ) : (
              props.rows.map(props.renderRow)
            )}
          </tbody>
        </table>
      </div>
      {props.children}
    </div>
  );
}
