// The page's one door to the host: each command is one message to the `bridge` script message handler,
// whose promise settles with the command's JSON result or rejects with its error text.

export interface BridgeMessage {
  cmd: string;
  args: Record<string, unknown>;
}

export interface BridgeHandler {
  postMessage(message: BridgeMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { bridge?: BridgeHandler } };
  }
}

/** Rejection text when the page runs in a plain browser, where no host answers. */
export const NO_HOST_TEXT = 'Zellivant host bridge unavailable: this page must run inside Zellivant Desktop';

function bridgeHandler(): BridgeHandler | undefined {
  return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.bridge;
}

/** True when the page runs inside the desktop host (and so can reach the database and window). */
export function isInsideHost(): boolean {
  return bridgeHandler() !== undefined;
}

/**
 * The text of a failure. Screens show failures as text and compare them with known texts, so every
 * rejection is reduced to the message the host sent: WebKit wraps it in an `Error`, our own code may
 * already hold the bare text.
 */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    if (typeof failure.message === 'string') return failure.message;
  }
  return String(failure);
}

function rejectWithText<T>(text: string): Promise<T> {
  // Callers receive the plain error text, not an Error: that is the bridge's contract with every screen.
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
  return Promise.reject(text);
}

// The host answers with the result's JSON text rather than an object: WebKit copies a string between
// processes far faster than a structured value, which matters for replies of a thousand rows.
function parseReply<T>(json: unknown): Promise<T> {
  if (typeof json !== 'string') return rejectWithText('the host sent a reply that is not JSON text');
  try {
    return Promise.resolve(JSON.parse(json) as T);
  } catch {
    return rejectWithText('the host sent a reply that is not valid JSON');
  }
}

/** Runs host command `cmd` with named arguments; rejects with the failure's text (a string). */
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = bridgeHandler();
  if (bridge === undefined) return rejectWithText(NO_HOST_TEXT);
  let reply: Promise<unknown>;
  try {
    reply = bridge.postMessage({ cmd, args });
  } catch (failure) {
    // postMessage throws synchronously when the message cannot be serialised.
    return rejectWithText(errorText(failure));
  }
  return Promise.resolve(reply).then(
    (json) => parseReply<T>(json),
    (failure: unknown) => rejectWithText<T>(errorText(failure)),
  );
}

/**
 * A failure the host names by a code rather than by a sentence, so that the page chooses the words:
 * `code` says what happened, `text` is the technical detail underneath (the database's or the service's own
 * message; may be empty), and other members carry what the code's sentence needs.
 */
export interface CodedFailure {
  code: string;
  text: string;
  [detail: string]: unknown;
}

/** The coded failure a rejection carries (the host sends it as JSON text), or null for a plain text. */
export function codedFailure(failure: unknown): CodedFailure | null {
  const text = errorText(failure);
  if (!text.startsWith('{')) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null) return null;
    const { code, text: detail } = value as Record<string, unknown>;
    if (typeof code !== 'string' || typeof detail !== 'string') return null;
    return value as CodedFailure;
  } catch {
    return null;
  }
}
