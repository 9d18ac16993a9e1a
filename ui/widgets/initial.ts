// The letter that stands in for a missing picture (workspace badge, user avatar, details panels).

/** The upper-cased first letter of `name` once trimmed, or `fallback` when there is none. */
export function initialOf(name: string | null | undefined, fallback: string): string {
  const first = name?.trim().charAt(0) ?? '';
  return first === '' ? fallback : first.toUpperCase();
}
