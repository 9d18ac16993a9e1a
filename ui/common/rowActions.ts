// The row menu of a record list, as data: look at the record (its details, or its history), edit it,
// delete it. Every list words and orders these the same way; documents add their own actions after them.

import type { Dictionary } from '../i18n/language';
import type { RowAction } from '../widgets/RowActionsMenu';

export interface RecordActions {
  /** Shows the record; `viewLabel` names it when it is not the details panel. */
  view?: () => void;
  viewLabel?: string;
  edit?: () => void;
  remove?: () => void;
}

export function recordActions(t: Dictionary, actions: RecordActions): RowAction[] {
  const items: RowAction[] = [];
  if (actions.view)
    items.push({ id: 'view', label: actions.viewLabel ?? t.viewDetails, onSelect: actions.view });
  if (actions.edit) items.push({ id: 'edit', label: t.editLabel, onSelect: actions.edit });
  if (actions.remove)
    items.push({ id: 'delete', label: t.deleteLabel, danger: true, onSelect: actions.remove });
  return items;
}
