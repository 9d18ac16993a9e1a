// Hands a report to the host in two steps: the desktop's save dialog, whose chosen file the host keeps
// under a handle (the page never names a path), then the writing into that file, which the host does on
// a worker while the window stays free. Both formats go as the same tables with the kind of each column
// said once, all as one JSON text (which crosses the bridge far faster than the same rows as values), and
// a table whose rows a statement reads as that statement: the host reads the rows itself as it writes
// them, and a year of documents never crosses the bridge at all. How each kind of value is written in
// either format is the host's to say; the page gives the words and, for a CSV, the language its numbers
// are written in.

import { invoke } from '../data/invoke';
import type { Language } from '../data/settings';
import type { StatementTable, Table } from './tables';

export type ExportFormat = 'csv' | 'xlsx';

/** Why the host could not write the file; anything it does not tell apart is 'other'. */
export const EXPORT_FAILURE_CAUSES = ['disk-full', 'no-permission', 'read-only', 'other'] as const;
export type ExportFailureCause = (typeof EXPORT_FAILURE_CAUSES)[number];

export interface ChosenFile {
  /** The host's handle of the file the user chose. */
  file: string;
  /** The file's name, to show. */
  name: string;
}

export type ExportOutcome =
  { kind: 'saved'; name: string } | { kind: 'failed'; cause: ExportFailureCause; message: string };

/** Asks the user where to save; null when they cancelled. */
export function chooseExportFile(format: ExportFormat, fileName: string): Promise<ChosenFile | null> {
  return invoke<ChosenFile | null>('choose_export_file', { format, fileName });
}

/** A table as the host takes it: its rows, or the statement {db, query, values} that reads them. */
function hostTable(table: Table | StatementTable): Record<string, unknown> {
  const { name, header, kinds } = table;
  return 'statement' in table
    ? { name, header, kinds, query: table.statement }
    : { name, header, kinds, rows: table.rows };
}

interface HostWrite {
  saved?: unknown;
  failed?: unknown;
  message?: unknown;
}

/** Writes `tables` into the chosen file as a CSV in `language`, or as a workbook. */
export async function writeExport(
  chosen: ChosenFile,
  format: ExportFormat,
  tables: readonly (Table | StatementTable)[],
  language: Language,
): Promise<ExportOutcome> {
  const answer = await invoke<HostWrite>('write_export', {
    file: chosen.file,
    format,
    tables: JSON.stringify(tables.map(hostTable)),
    language,
  });
  if (typeof answer.saved === 'string') return { kind: 'saved', name: answer.saved };
  const cause = (EXPORT_FAILURE_CAUSES as readonly unknown[]).includes(answer.failed)
    ? (answer.failed as ExportFailureCause)
    : 'other';
  return { kind: 'failed', cause, message: typeof answer.message === 'string' ? answer.message : '' };
}
