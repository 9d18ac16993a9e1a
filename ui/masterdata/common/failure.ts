// How a screen words a failed save. A refusal by the database reaches the page as the bridge's bare error
// text, which is meant for the developer console; a failure raised by our own code carries a message
// written for the user. Only the latter is shown as it stands, the former gives way to the screen's own text.

/** The user-facing message a failure carries, or null when it carries none (a bare text, an empty message). */
export function ownMessage(failure: unknown): string | null {
  if (typeof failure !== 'object' || failure === null || !('message' in failure)) return null;
  const { message } = failure;
  return typeof message === 'string' && message !== '' ? message : null;
}

/** The text of a failed save: the failure's own message, else `fallback`. */
export function saveFailureText(failure: unknown, fallback: string): string {
  return ownMessage(failure) ?? fallback;
}
