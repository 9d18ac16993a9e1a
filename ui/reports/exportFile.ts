// Hands a report to the host in two steps: the desktop's save dialog, whose chosen file the host keeps
// under a handle (the page never names a path), then the writing into that file, which the host does on
// a worker while the window stays free. The CSV goes as its text; the workbook as its tables with the
// kind of each column said once and the rows as plain values, all as one JSON text, which crosses the
// bridge far faster than the same rows as values.

import { invoke } from '../data/invoke';
import type { Cell, Table } from './tables';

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

type CellKind = Cell['kind'];

export interface WorkbookTable {
  name: string;
  header: string[];
  /** How each column's figures and dates are written; a text in a column of figures stays a text. */
  kinds: CellKind[];
  rows: (string | number)[][];
}

/**
 * The tables as the host writes them into a workbook. A column's kind is that of its first cell that is
 * not a text: the summary's label rows ("Total net") sit in its column of rates as texts.
 */
export function workbookTables(tables: readonly Table[]): WorkbookTable[] {
  return tables.map((table) => {
    const kinds: CellKind[] = table.header.map(() => 'text');
    for (const row of table.rows) {
      row.forEach((cell, column) => {
        if (cell.kind !== 'text' && kinds[column] === 'text') kinds[column] = cell.kind;
      });
    }
    return {
      name: table.name,
      header: table.header,
      kinds,
      rows: table.rows.map((row) => row.map((cell) => cell.value)),
    };
  });
}

interface HostWrite {
  saved?: unknown;
  failed?: unknown;
  message?: unknown;
}

/** Writes the CSV text or the workbook of `tables` into the chosen file. */
export async function writeExport(
  chosen: ChosenFile,
  content: { format: 'csv'; text: string } | { format: 'xlsx'; tables: readonly Table[] },
): Promise<ExportOutcome> {
  const answer = await invoke<HostWrite>(
    'write_export',
    content.format === 'csv'
      ? { file: chosen.file, format: 'csv', content: content.text }
      : { file: chosen.file, format: 'xlsx', tables: JSON.stringify(workbookTables(content.tables)) },
  );
  if (typeof answer.saved === 'string') return { kind: 'saved', name: answer.saved };
  const cause = (EXPORT_FAILURE_CAUSES as readonly unknown[]).includes(answer.failed)
    ? (answer.failed as ExportFailureCause)
    : 'other';
  return { kind: 'failed', cause, message: typeof answer.message === 'string' ? answer.message : '' };
}
