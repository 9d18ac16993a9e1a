// Hands a report to the host, which asks the user where to save it and writes it: the CSV as text, the
// workbook as its tables of cells. Answers the saved file's name, or null when the user cancelled.

import { invoke } from '../data/invoke';
import type { Table } from './tables';

export type ExportRequest =
  | { format: 'csv'; fileName: string; content: string }
  | { format: 'xlsx'; fileName: string; tables: Table[] };

export function saveExport(request: ExportRequest): Promise<string | null> {
  return invoke<string | null>('save_export', { ...request });
}
