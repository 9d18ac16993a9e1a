// Searching what a user typed. The text is bound as a value, never spliced into the statement; the
// statement says ESCAPE '\' so that a "%" or "_" typed by the user is looked for as itself instead of
// acting as a wildcard. Both sides are folded (letter case and the accents of Latin letters dropped), so
// "electricite", "ÉLECTRICITÉ" and "électricité" all find "Électricité": in SQL by the search_fold()
// function the database layer gives every connection, in memory by `foldForSearch`, which folds the
// Latin letters the same way.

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
