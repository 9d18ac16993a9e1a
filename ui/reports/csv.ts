// The CSV form of the report's tables: UTF-8 with a byte-order mark (without it, spreadsheets on a French
// desktop read the accents wrongly), ";" between fields, CRLF between records, a blank record between the
// tables. Amounts carry a decimal comma in French and a point in English, with no grouping, so that a
// spreadsheet reads them as numbers. A text that a spreadsheet would take for a formula (a client named
// "=..." that came from anywhere) is written with a leading apostrophe, which shows it as text.

import type { Language } from '../data/settings';
import { type CellKind, type CellValue, rateText, type Table } from './tables';

const BOM = '\ufeff';
const FORMULA_START = /^[=+\-@\t\r]/;

function field(value: string): string {
  return /[;"\r\n]/.test(value) || value !== value.trim() ? `"${value.replace(/"/g, '""')}"` : value;
}

function cellText(value: CellValue, kind: CellKind, lang: Language): string {
  if (value === null) return '';
  if (typeof value === 'string') return kind === 'date' || !FORMULA_START.test(value) ? value : `'${value}`;
  switch (kind) {
    case 'money': {
      const figure = value.toFixed(2);
      return lang === 'fr' ? figure.replace('.', ',') : figure;
    }
    case 'rate':
      return rateText(value, lang);
    default:
      return String(value);
  }
}

export function toCsv(tables: readonly Table[], lang: Language): string {
  const records = tables.map((table) => {
    const kinds = table.header.map((_, column) => table.kinds[column] ?? 'text');
    return [
      table.header.map(field).join(';'),
      ...table.rows.map((row) =>
        row.map((value, column) => field(cellText(value, kinds[column]!, lang))).join(';'),
      ),
    ].join('\r\n');
  });
  return `${BOM}${records.join('\r\n\r\n')}\r\n`;
}
