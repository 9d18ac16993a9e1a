// Searching what a user typed. The text is bound as a value, never spliced into the statement; the
// statement says ESCAPE '\' so that a "%" or "_" typed by the user is looked for as itself instead of
// acting as a wildcard. Both sides are folded (letter case and the accents of Latin letters dropped), so
// "electricite", "ÉLECTRICITÉ" and "électricité" all find "Électricité": in SQL by the search_fold()
// function the database layer gives every connection, in memory by `foldForSearch`, which folds the
// Latin letters the same way. In the database, a search first narrows the rows through the search index
// (`narrowingRun`, `indexedRows`), so that a keystroke does not fold and read every row.

import { select } from './sql';

/** A LIKE pattern matching `text` anywhere, its "%", "_" and "\" taken literally (with ESCAPE '\'). */
export function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (character) => `\\${character}`)}%`;
}

/**
 * The SQL condition "`column` contains the text of `parameter`", folded on both sides; `parameter` holds
 * a pattern from `containsPattern`. `column` is a fixed text of the calling module, never input.
 */
export function foldedContains(column: string, parameter: string): string {
  return `search_fold(${column}) LIKE search_fold(${parameter}) ESCAPE '\\'`;
}

/**
 * The texts the search index covers, by the name its rows carry: products (code and designation), clients
 * (name), client_ices (a client's ICE) and invoices (number and driver).
 */
export type IndexedSource = 'products' | 'clients' | 'client_ices' | 'invoices';

/**
 * Past this many rows, reading the rows a run points at costs more than the list's walk in its own order,
 * which stops at the end of a page: a run that common ("art" in a catalogue of articles) narrows nothing
 * worth having. Below it, the walk may read far more rows than the run holds before a page is full: a run
 * 1,200 of 50,000 invoice numbers hold, most of them old, left the newest-first walk reading tens of
 * thousands of rows for its first page, where the index reads 1,200 in a few milliseconds.
 */
export const NARROWING_ROWS = 2500;

/**
 * The run of `text` (folded) that the fewest `source` rows hold, when fewer than `NARROWING_ROWS` do;
 * null when every run is more common, and the search reads every row. The index holds, for each text, the
 * runs that start at each of its characters, three characters long or shorter at its end (search_runs()):
 * a text of three characters or more narrows by one of its own runs of three, a shorter one by itself, as
 * the start of runs (counted as runs, never fewer than the rows holding them). Counts stop at the limit, so
 * asking costs little even for common runs.
 */
export function narrowingRun(source: IndexedSource, text: string): Promise<string | null> {
  const key = `${source}\n${text}`;
  const known = recentRuns.get(key);
  if (known !== undefined) return known;
  const asked = rarestRun(source, text);
  recentRuns.set(key, asked);
  if (recentRuns.size > RECENT_RUNS) recentRuns.delete(recentRuns.keys().next().value as string);
  asked.catch(() => recentRuns.delete(key));
  return asked;
}

// The count, the page and the position of one search ask for the same run, so the answers for the last
// few texts are kept. Any run of a text narrows to a superset of its rows, so a kept answer that the data
// has since outdated can only cost time, never a row.
const RECENT_RUNS = 16;
const recentRuns = new Map<string, Promise<string | null>>();

/**
 * The SQL condition "`gram` starts with the run in `parameter`": a range of the index's order, from the
 * run to the run followed by nine bytes 0xFF, more than a run of three can hold after it (two characters
 * of at most four bytes each). For a run of three it is the run alone.
 */
function startsWith(gram: string, parameter: string): string {
  return `${gram} >= ${parameter} AND ${gram} < ${parameter} || x'FFFFFFFFFFFFFFFFFF'`;
}

async function rarestRun(source: IndexedSource, text: string): Promise<string | null> {
  const [rarest] = await select<{ run: string; rows: number }>(
    `SELECT j.value AS run,
            (SELECT COUNT(*) FROM (SELECT 1 FROM search_grams g
                                    WHERE g.source = $1 AND ${startsWith('g.gram', 'j.value')}
                                    LIMIT ${NARROWING_ROWS})) AS rows
       FROM json_each(search_runs($2)) j
      WHERE length(j.value) = min(3, length(search_fold($2)))
      ORDER BY rows ASC
      LIMIT 1`,
    [source, text],
  );
  return rarest !== undefined && Number(rarest.rows) < NARROWING_ROWS ? rarest.run : null;
}

/**
 * A SELECT of the ids of the `source` rows whose searchable text holds a run that starts with the run in
 * `parameter` (from `narrowingRun`). It only narrows: the rows it keeps may not contain the searched text,
 * so it goes beside the `foldedContains` conditions, never instead.
 */
export function indexedIds(source: IndexedSource, parameter: string): string {
  return `SELECT k.row_id FROM search_grams g JOIN search_keys k ON k.key = g.key
           WHERE g.source = '${source}' AND ${startsWith('g.gram', parameter)}`;
}

/** The condition "`idColumn` is among `indexedIds`"; `idColumn` is a fixed text of the calling module. */
export function indexedRows(source: IndexedSource, idColumn: string, parameter: string): string {
  return `${idColumn} IN (${indexedIds(source, parameter)})`;
}

// Letters without a decomposition into a base letter and marks.
const LETTERS_APART: Readonly<Record<string, string>> = {
  æ: 'ae',
  œ: 'oe',
  ß: 'ss',
  ø: 'o',
  đ: 'd',
  ð: 'd',
  þ: 'th',
  ħ: 'h',
  ı: 'i',
  ĳ: 'ij',
  ĸ: 'k',
  ŀ: 'l',
  ł: 'l',
  ŉ: 'n',
  ŋ: 'n',
  ŧ: 't',
  ſ: 's',
};

/** `text` in lower case without the accents of its letters: "Œuvre Électrique" → "oeuvre electrique". */
export function foldForSearch(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[æœßøđðþħıĳĸŀłŉŋŧſ]/g, (letter) => LETTERS_APART[letter] ?? letter);
}

/** Whether `haystack` contains `needle` once both are folded; `needle` may be folded already. */
export function foldedIncludes(haystack: string | null | undefined, needle: string): boolean {
  return foldForSearch(haystack ?? '').includes(foldForSearch(needle));
}
