// The columns and cells of a document list: number, client, date, (for delivery notes) the driver,
// amount, status badge and the row menu.

import { formatAmount } from '../common/money';
import type { TableColumn } from '../common/VirtualTable';
import { RowActionsMenu, type RowAction } from '../widgets/RowActionsMenu';
import type { DocumentKind } from './kinds';
import type { DocumentRow } from './queries';
import type { KindTexts } from './texts';

export function documentColumns(kind: DocumentKind, { columns }: KindTexts): TableColumn[] {
  if (kind.driverColumn) {
    return [
      { header: columns.number, width: '16%' },
      { header: columns.client, width: '20%' },
      { header: columns.issueDate, width: '13%' },
      { header: columns.driver ?? '', width: '17%' },
      { header: columns.amount, width: '13%', numeric: true },
      { header: columns.status, width: '13%' },
      { header: columns.actions, width: '8%' },
    ];
  }
  return [
    { header: columns.number, width: '21%' },
    { header: columns.client, width: '25%' },
    { header: columns.issueDate, width: '14%' },
    { header: columns.amount, width: '16%', numeric: true },
    { header: columns.status, width: '14%' },
    { header: columns.actions, width: '10%' },
  ];
}

export function DocumentCells({
  row,
  kind,
  words,
  menu,
}: {
  row: DocumentRow;
  kind: DocumentKind;
  words: KindTexts;
  menu: RowAction[];
}) {
  return (
    <>
      <td class="doc-number-cell">
        {kind.typeBeforeNumber ? `${row.documentType} ${row.number}` : row.number}
      </td>
      <td>{row.clientName || words.unknownClient}</td>
      <td>{row.issueDate}</td>
      {kind.driverColumn && (
        <td>
          {row.driverName === '' ? (
            <span class="ui-tone-muted">{words.notAssigned}</span>
          ) : (
            <div class="ui-cell-stack" data-driver={row.driverName}>
              <span>{row.driverName}</span>
              {row.driverPlate !== '' && <span class="ui-secondary">{row.driverPlate}</span>}
            </div>
          )}
        </td>
      )}
      <td class="is-numeric">{formatAmount(row.total)}</td>
      <td>
        <span class={`doc-badge is-${kind.badgeTone(row.status)}`}>{row.status}</span>
      </td>
      <td>
        <RowActionsMenu items={menu} label={words.columns.actions} />
      </td>
    </>
  );
}
