// Patterns for SQL LIKE built from what a user typed. The text is bound as a value, never spliced into
// the statement; the statement says ESCAPE '\' so that a "%" or "_" typed by the user is looked for
// as itself instead of acting as a wildcard.

/** A LIKE pattern matching `text` anywhere, its "%", "_" and "\" taken literally (with ESCAPE '\'). */
export function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (character) => `\\${character}`)}%`;
}
