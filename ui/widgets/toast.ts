// Notifications callable from anywhere: `toast.success(text)`, `toast.error(text)`, `toast.info(text)` add
// one to a small store that the Toaster (mounted once by the shell) draws. Each dismisses itself after a
// while (errors a little later) or when closed; at most MAX_TOASTS are kept, the oldest going first.

export type ToastKind = 'success' | 'error' | 'info';

export interface Toast {
  id: number;
  kind: ToastKind;
  text: string;
}

export type ToastListener = (toasts: readonly Toast[]) => void;

/** How long a notification stays, in milliseconds. */
export const TOAST_DURATION: Record<ToastKind, number> = { success: 4000, info: 4000, error: 6000 };

export const MAX_TOASTS = 5;

let toasts: readonly Toast[] = [];
let nextId = 1;
const timers = new Map<number, ReturnType<typeof setTimeout>>();
const listeners = new Set<ToastListener>();

function publish(next: readonly Toast[]): void {
  toasts = next;
  for (const listener of listeners) listener(toasts);
}

/** Removes one notification; an unknown id is ignored. */
export function dismissToast(id: number): void {
  const timer = timers.get(id);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(id);
  if (toasts.some((item) => item.id === id)) publish(toasts.filter((item) => item.id !== id));
}

/** Adds a notification and returns its id. */
export function showToast(kind: ToastKind, text: string): number {
  const id = nextId++;
  const kept = toasts.slice(Math.max(toasts.length - MAX_TOASTS + 1, 0));
  for (const dropped of toasts.slice(0, toasts.length - kept.length)) {
    clearTimeout(timers.get(dropped.id));
    timers.delete(dropped.id);
  }
  timers.set(
    id,
    setTimeout(() => dismissToast(id), TOAST_DURATION[kind]),
  );
  publish([...kept, { id, kind, text }]);
  return id;
}

export const toast = {
  success: (text: string): number => showToast('success', text),
  error: (text: string): number => showToast('error', text),
  info: (text: string): number => showToast('info', text),
};

/** The notifications shown now, oldest first. */
export function currentToasts(): readonly Toast[] {
  return toasts;
}

/** Calls `listener` at once with the current notifications and after every change; returns the unsubscribe. */
export function subscribeToasts(listener: ToastListener): () => void {
  listeners.add(listener);
  listener(toasts);
  return () => {
    listeners.delete(listener);
  };
}

/** Drops every notification and timer (tests; a sign-out may use it too). */
export function clearToasts(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
  publish([]);
}
